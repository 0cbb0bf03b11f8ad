/*
 * Builds the copy job for each item and both its destinations on the given day, starts none of
 * them, and reports those that jobs::copy_overlap_refusal turns down, in item order.
 */
#include "config/copies_into_sources.h"

#include "jobs/copy_names.h"
#include "jobs/copy_overlap.h"
#include "taskstore/copy_commands.h"

#include <optional>

namespace telmaris::config {

std::vector<copy_into_source> find_copies_into_sources(const taskstore::task_table& table,
                                                       taskstore::calendar_date today,
                                                       platform::platform_profile profile) {
    std::vector<copy_into_source> found;
    for (int k = 1; k <= table.item_count(); ++k) {
        for (const int d : {1, 2}) {
            // The empty last argument stands where a job to be run gets its id; this job is only
            // examined and then dropped.
            const std::optional<jobs::copy_job> job = taskstore::build_copy_commands(
                table.item(k), d, jobs::archive_token, today, profile, {});
            // Without a job there is no copy path to compare.
            if (!job) {
                continue;
            }
            if (const std::optional<jobs::failure_reason> refusal =
                    jobs::copy_overlap_refusal(*job)) {
                found.push_back({k, d, job->copy_path, refusal->field("way")});
            }
        }
    }
    return found;
}

} // namespace telmaris::config
