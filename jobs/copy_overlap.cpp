/*
 * Refuses a job whose copy would be its source, lie inside it or contain it. The copy's path is
 * built from the destination folder and final name, then platform::relation_of places it against
 * the source, and each relation but apart becomes a failure reason. Remote destinations are let
 * through before any local path is built.
 */
#include "jobs/copy_overlap.h"

#include "jobs/remote_destination.h"
#include "platform/file_ops.h"
#include "platform/path_overlap.h"

namespace telmaris::jobs {

std::optional<failure_reason> copy_overlap_refusal(const copy_job& job) {
    // A copy on another machine cannot lie on, in or around a source of this one.
    if (is_remote_destination(job.destination_folder)) {
        return std::nullopt;
    }
    // The path the runner writes, whatever copy_path a description claims.
    const std::filesystem::path copy =
        platform::to_path(job.destination_folder) / platform::to_path(job.final_name);
    const std::string copy_text = platform::path_text(copy);
    // Every refusal carries the same three values and differs only in `way` and the English
    // sentence.
    const auto refusal = [&](const char* way, std::string english) {
        return failure_reason{reason_kind::copy_overlaps_source,
                              {{"copy", copy_text}, {"source", job.source}, {"way", way}},
                              std::move(english)};
    };
    switch (platform::relation_of(copy, platform::to_path(job.source))) {
    case platform::path_relation::apart:
        return std::nullopt;
    case platform::path_relation::same:
        return refusal("same",
                       "the copy path " + copy_text + " is the source " + job.source + " itself");
    case platform::path_relation::inside:
        return refusal("inside",
                       "the copy path " + copy_text + " lies inside the source " + job.source);
    // The reverse nesting: with source /data/docs and a copy at /data, the copy folder would hold
    // the source.
    case platform::path_relation::around:
        return refusal("around",
                       "the source " + job.source + " lies inside the copy path " + copy_text);
    }
    return std::nullopt;
}

} // namespace telmaris::jobs
