#pragma once

#include "jobs/deletion_job.h"
#include "jobs/job_starter.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_table.h"

#include <filesystem>

namespace telmaris::monitor {

/// Whether `deletion`, read from the jobs folder, deletes in a destination folder of `task`: set
/// aside there, or at a remote a copy of an item that `ledger` (nothing when it cannot be read)
/// no longer records. One that does not is journaled as refused.
bool deletes_in_destination(const taskstore::task_table& task, const taskstore::copy_ledger* ledger,
                            const jobs::deletion_job& deletion,
                            const taskstore::run_journal& journal);

/// Removes what a program killed while writing leaves in `program_folder`: the temporary files
/// of the task files' and the ledger's whole writes, a ledger rewrite never moved into place,
/// the temporary files of credit intent logs and of outcomes whose job has ended, and the
/// descriptions a killed starter left half written. Our own name patterns only; called at start-up
/// with the lock held, when nobody else writes these files.
void remove_leftover_temporaries(const std::filesystem::path& program_folder);

/// Has every entry of our deleting pattern in the destination folders of `table` deleted in the
/// background through `starter`, unless a deletion in `jobs_folder` already names it: what a
/// program killed between setting an old copy aside and handing it over leaves behind.
void delete_leftovers_set_aside(const taskstore::task_table& table,
                                const std::filesystem::path& jobs_folder,
                                jobs::job_starter& starter);

} // namespace telmaris::monitor
