/*
 * Starts an item's copies and hands their jobs to the caller in the order they were started. A
 * copy that came back without a handle is left out, so the result can be shorter than expected, or
 * empty, without further notice.
 */
#include "config/run_now.h"

#include "taskstore/item_copies.h"

namespace telmaris::config {

std::vector<std::unique_ptr<platform::job>> run_item_now(const taskstore::task_item& item,
                                                         taskstore::calendar_date today,
                                                         platform::platform_profile profile,
                                                         platform::job_starter& starter) {
    std::vector<std::unique_ptr<platform::job>> jobs;
    for (taskstore::started_copy& copy : taskstore::start_item_copies(
             item, {platform::job_origin::run_now, 0}, archive_token, today, profile, starter)) {
        if (copy.handle) {
            jobs.push_back(std::move(copy.handle));
        }
    }
    return jobs;
}

} // namespace telmaris::config
