#include "taskstore/item_copies.h"

#include "taskstore/copy_commands.h"

#include <exception>
#include <utility>

namespace telmaris::taskstore {
namespace {

journal_entry copy_entry(journal_event event, const platform::copy_job& job, std::string detail) {
    return {event, job.item, job.destination, job.source, job.copy_path, std::move(detail)};
}

} // namespace

std::vector<started_copy> start_item_copies(const task_item& item, copy_owner owner,
                                            std::string_view archive_token, calendar_date today,
                                            platform::platform_profile profile,
                                            platform::job_starter& starter,
                                            const run_journal& journal,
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
                copy.refusal = *why;
                starter.refuse(copy.job, *why);
                journal.write(copy_entry(journal_event::destination_skipped, copy.job, *why));
                continue;
            }
        }
        try {
            copy.handle = starter.start(copy.job);
        } catch (const std::exception& error) {
            // A job that cannot be started is a failed copy; the next destination still runs.
            copy.refusal = error.what();
            starter.refuse(copy.job, error.what());
            journal.write(copy_entry(journal_event::job_not_started, copy.job, error.what()));
        }
    }
    return started;
}

} // namespace telmaris::taskstore
