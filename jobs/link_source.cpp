/*
 * Reduces a folder copy's link_from path to a bare name below its destination folder, giving
 * nothing as soon as the kind, the prefix or the name fails its test.
 */
#include "jobs/link_source.h"

#include <string_view>

namespace telmaris::jobs {

std::optional<std::string> link_source_name(const copy_job& job) {
    if (job.kind != copy_kind::folder || job.link_from.empty()) {
        return std::nullopt;
    }
    const platform::platform_profile profile = platform::native_profile();
    // The separator keeps a sibling folder out: with destination /mnt/a, the path /mnt/ab/docs
    // lacks the prefix /mnt/a/.
    const std::string base = platform::with_trailing_separator(job.destination_folder, profile);
    if (!job.link_from.starts_with(base)) {
        return std::nullopt;
    }
    const std::string name = job.link_from.substr(base.size());
    const std::string_view source = source_name(job.source, profile);
    const std::optional<read_copy_name> read = read_copy_name_of(name, source);
    if (!is_plain_name(name, profile) || source.empty() || !read || !read->ending.empty()) {
        return std::nullopt;
    }
    return name;
}

} // namespace telmaris::jobs
