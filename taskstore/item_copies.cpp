#include "taskstore/item_copies.h"

#include "taskstore/copy_commands.h"

#include <exception>
#include <utility>

namespace telmaris::taskstore {

std::vector<started_copy> start_item_copies(const task_item& item, copy_owner owner,
                                            std::string_view archive_token, calendar_date today,
                                            platform::platform_profile profile,
                                            platform::job_starter& starter,
                                            const copy_refusal& refuse) {
    std::vector<started_copy> started;
    for (const int d : {1, 2}) {
        std::optional<platform::copy_job> job =
            build_copy_commands(item, d, archive_token, today, profile, platform::new_job_id());
        if (!job) {
            continue;
        }
        job->origin = owner.origin;
        job->item = owner.item;
        started_copy& copy = started.emplace_back();
        copy.job = std::move(*job);
        if (refuse) {
            if (const std::optional<std::string> why = refuse(copy.job)) {
                starter.refuse(copy.job, *why);
                continue;
            }
        }
        try {
            copy.handle = starter.start(copy.job);
        } catch (const std::exception& error) {
            // A job that cannot be started is a failed copy; the next destination still runs.
            starter.refuse(copy.job, error.what());
        }
    }
    return started;
}

} // namespace telmaris::taskstore
