/*
 * Starts an item's copies, one destination after the other, and reports what became of each. A job
 * passes the path check, the caller's shaping, the overlap check and the caller's refusal, in that
 * order, before the starter gets it. Every refusal or failed start is told to the starter and
 * written to the journal, and the loop goes on to the next destination.
 */
#include "taskstore/item_copies.h"

#include "jobs/copy_overlap.h"
#include "taskstore/absolute_paths.h"
#include "taskstore/copy_commands.h"
#include "taskstore/destination.h"

#include <exception>
#include <utility>

namespace telmaris::taskstore {
namespace {

// Shared by skipped and failed copies, so both are journalled with the same fields.
journal_entry copy_entry(journal_event event, const jobs::copy_job& job,
                         const jobs::failure_reason& why) {
    return {event,      job.item,      job.destination,
            job.source, job.copy_path, jobs::reason_detail(why, why.english)};
}

// A copy refused before its commands are formed: its outcome names what the item holds.
jobs::copy_job unformed_job(const task_item& item, int d, std::string id) {
    jobs::copy_job job;
    job.id = std::move(id);
    job.destination = d;
    job.source = item.source;
    job.destination_folder = destination_of(item, d).path;
    return job;
}

} // namespace

journal_entry not_started_entry(const jobs::copy_job& job, const jobs::failure_reason& why) {
    return copy_entry(journal_event::job_not_started, job, why);
}

std::vector<started_copy> start_item_copies(const task_item& item, copy_owner owner,
                                            std::string_view archive_token, calendar_date today,
                                            platform::platform_profile profile,
                                            jobs::job_starter& starter, const run_journal& journal,
                                            const copy_refusal& refuse, int only,
                                            const copy_shaping& shape) {
    std::vector<started_copy> started;
    // For copies turned away before a start was tried; a start that throws is journalled under its
    // own event instead.
    const auto refused = [&](started_copy& copy, const jobs::failure_reason& why) {
        copy.refusal = why;
        starter.refuse(copy.job, why);
        journal.write(copy_entry(journal_event::destination_skipped, copy.job, why));
    };
    for (const int d : {1, 2}) {
        // An `only` of 0 takes both destinations; 2 skips the first.
        if (!destination_of(item, d).is_set() || (only != 0 && only != d)) {
            continue;
        }
        // Added before the checks, so refused copies are returned too. The reference holds only
        // until the next emplace_back, which comes no sooner than the next round.
        started_copy& copy = started.emplace_back();
        const std::optional<jobs::failure_reason> not_absolute = path_refusal(item, d, profile);
        // The dereference relies on the check above: build_copy_commands returns nothing only for
        // a destination that is not set.
        copy.job = not_absolute ? unformed_job(item, d, jobs::new_job_id())
                                : *build_copy_commands(item, d, archive_token, today, profile,
                                                       jobs::new_job_id());
        // build_copy_commands leaves the owner out, and the journal entry reads the item from the
        // job, so this must come before any refusal.
        copy.job.origin = owner.origin;
        copy.job.item = owner.item;
        if (not_absolute) {
            refused(copy, *not_absolute);
            continue;
        }
        // Shaping may change the job, so it comes before the overlap check, which then judges the
        // job as it will be started.
        if (shape) {
            shape(copy.job);
        }
        // A copy on, in or around its source would replace the source when it is swapped in.
        if (const std::optional<jobs::failure_reason> overlap =
                jobs::copy_overlap_refusal(copy.job)) {
            refused(copy, *overlap);
            continue;
        }
        // Asked last, about a job that has passed the other checks; an empty function refuses
        // nothing.
        if (refuse) {
            if (const std::optional<jobs::failure_reason> why = refuse(copy.job)) {
                refused(copy, *why);
                continue;
            }
        }
        try {
            starter.start(copy.job);
            // Reached only when start has not thrown.
            copy.started = true;
        } catch (const std::exception& error) {
            // A job that cannot be started is a failed copy; the next destination still runs.
            const auto* not_started = dynamic_cast<const jobs::job_not_started*>(&error);
            // A job_not_started brings its own reason; for other exceptions the message text is
            // wrapped into one.
            copy.refusal = not_started ? not_started->reason() : jobs::unknown_reason(error.what());
            starter.refuse(copy.job, copy.refusal);
            journal.write(not_started_entry(copy.job, copy.refusal));
        }
    }
    return started;
}

} // namespace telmaris::taskstore
