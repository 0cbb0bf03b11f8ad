/*
 * Adds a links_unsupported record to the run journal in the parent of the jobs folder, after
 * reading the journal back to see whether today already has one. The journal itself is the only
 * memory between runs, so nothing else has to be kept or reset at midnight.
 */
#include "runner/links_unsupported.h"

#include "taskstore/clock.h"
#include "taskstore/last_copies.h"
#include "taskstore/run_journal.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace telmaris::runner {

void note_links_unsupported(const std::filesystem::path& jobs_folder, const jobs::copy_job& job) {
    const std::filesystem::path program_folder = jobs_folder.parent_path();
    const taskstore::system_clock clock;
    const taskstore::calendar_date today = clock.today();
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", today.year, today.month, today.day);
    // The detail names the folder and is compared whole below, so two destination folders noted on
    // one day get a record each.
    const std::string detail =
        "hard links cannot be made in " + job.destination_folder + ": its copies are made whole";
    const std::vector<taskstore::journal_record> records = taskstore::read_journal(program_folder);
    const bool told_today =
        std::any_of(records.begin(), records.end(), [&](const taskstore::journal_record& record) {
            return record.time.starts_with(day) &&
                   record.entry.event == taskstore::journal_event::links_unsupported &&
                   record.entry.detail == detail;
        });
    if (!told_today) {
        taskstore::run_journal(program_folder, clock)
            .write({taskstore::journal_event::links_unsupported, job.item, job.destination,
                    job.source, job.copy_path, detail});
    }
}

} // namespace telmaris::runner
