#include "taskstore/item_copies.h"

#include "taskstore/copy_commands.h"

#include <exception>
#include <optional>

namespace telmaris::taskstore {

std::vector<started_copy> start_item_copies(const task_item& item, std::string_view archive_token,
                                            calendar_date today, platform::platform_profile profile,
                                            platform::job_starter& starter) {
    std::vector<started_copy> started;
    for (const int d : {1, 2}) {
        std::optional<copy_plan> plan = build_copy_commands(item, d, archive_token, today, profile);
        if (!plan) {
            continue;
        }
        started_copy& copy = started.emplace_back();
        copy.destination = d;
        copy.copy_path = std::move(plan->copy_path);
        try {
            copy.job = starter.start(std::move(plan->commands));
        } catch (const std::exception&) {
            // A job that cannot be started is a failed copy; the next destination still runs.
        }
    }
    return started;
}

} // namespace telmaris::taskstore
