/*
 * Stores a job's outcome, then journals it, returning only whether the outcome file was written.
 */
#include "runner/record_outcome.h"

#include "taskstore/clock.h"
#include "taskstore/outcome_entry.h"
#include "taskstore/run_journal.h"

namespace telmaris::runner {

bool record_outcome(const std::filesystem::path& jobs_folder, const jobs::job_outcome& outcome) {
    const bool written = jobs::write_outcome(jobs_folder, outcome);
    // An outcome told before gets no second journal entry, though its file was written again
    // above.
    if (jobs::told_before(outcome)) {
        return written;
    }
    const taskstore::system_clock clock;
    const taskstore::run_journal journal(jobs_folder.parent_path(), clock);
    for (const taskstore::journal_entry& entry : taskstore::outcome_entries(outcome)) {
        journal.write(entry);
    }
    return written;
}

} // namespace telmaris::runner
