#include "config/run_now.h"

#include "taskstore/copy_commands.h"

#include <optional>

namespace telmaris::config {

std::vector<std::unique_ptr<platform::job>> run_item_now(const taskstore::task_item& item,
                                                         taskstore::calendar_date today,
                                                         platform::platform_profile profile,
                                                         platform::job_starter& starter) {
    std::vector<std::unique_ptr<platform::job>> jobs;
    for (const int d : {1, 2}) {
        std::optional<taskstore::copy_plan> plan =
            taskstore::build_copy_commands(item, d, archive_token, today, profile);
        if (plan) {
            jobs.push_back(starter.start(std::move(plan->commands)));
        }
    }
    return jobs;
}

} // namespace telmaris::config
