/*
 * Decides whether a folder copy can share files with an earlier copy, and under which name that
 * copy stands. The destination folder is cut from link_from, and the rest must be one plain name
 * built from the source's last step. A mismatch gives nothing.
 */
#include "jobs/link_source.h"

#include <algorithm>
#include <string_view>

namespace telmaris::jobs {
namespace {

bool digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "_dd.mm.yyyy", as copy names carry their date.
bool date_suffix(std::string_view text) {
    // The length is tested first, which keeps the indexes in range. Only the shape counts, not
    // whether the date exists.
    return text.size() == 11 && text[0] == '_' && text[3] == '.' && text[6] == '.' &&
           digits(text.substr(1, 2)) && digits(text.substr(4, 2)) && digits(text.substr(7));
}

} // namespace

std::optional<std::string> link_source_name(const copy_job& job) {
    if (job.kind != copy_kind::folder || job.link_from.empty()) {
        return std::nullopt;
    }
    const platform::platform_profile profile = platform::native_profile();
    // With the separator at its end, "/backup" does not match "/backup2/docs".
    const std::string base = platform::with_trailing_separator(job.destination_folder, profile);
    if (!job.link_from.starts_with(base)) {
        return std::nullopt;
    }
    const std::string name = job.link_from.substr(base.size());
    // "/data/docs" gives "docs"; a source ending in a separator gives an empty name, refused
    // below.
    const std::size_t last = job.source.rfind(platform::path_separator(profile));
    const std::string_view source_name = last == std::string::npos
                                             ? std::string_view(job.source)
                                             : std::string_view(job.source).substr(last + 1);
    // For the source "docs", the names "docs" and "docs_05.11.2024" pass, while "docs2" does not.
    if (!is_plain_name(name, profile) || source_name.empty() || !name.starts_with(source_name) ||
        (name.size() != source_name.size() &&
         !date_suffix(std::string_view(name).substr(source_name.size())))) {
        return std::nullopt;
    }
    return name;
}

} // namespace telmaris::jobs
