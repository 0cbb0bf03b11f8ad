#include "jobs/copy_overlap.h"

#include "platform/file_ops.h"
#include "platform/path_overlap.h"

namespace telmaris::jobs {

std::optional<std::string> copy_overlap_refusal(const copy_job& job) {
    // The path the runner writes, whatever copy_path a description claims.
    const std::filesystem::path copy =
        platform::to_path(job.destination_folder) / platform::to_path(job.final_name);
    const std::string copy_text = platform::path_text(copy);
    switch (platform::relation_of(copy, platform::to_path(job.source))) {
    case platform::path_relation::apart:
        return std::nullopt;
    case platform::path_relation::same:
        return "the copy path " + copy_text + " is the source " + job.source + " itself";
    case platform::path_relation::inside:
        return "the copy path " + copy_text + " lies inside the source " + job.source;
    case platform::path_relation::around:
        return "the source " + job.source + " lies inside the copy path " + copy_text;
    }
    return std::nullopt;
}

} // namespace telmaris::jobs
