#pragma once

#include "jobs/job_files.h"
#include "taskstore/run_journal.h"

#include <vector>

// A job's outcome as the journal tells it; written by the runner that made the copy, so that an
// outcome reaches the journal also while no program that started the job is running.
namespace telmaris::taskstore {

/// job-succeeded with its duration, job-failed with the command, its exit status and its last
/// error line, or job-not-started with the reason; a copy kept without files it could not read
/// is job-succeeded-with-errors, followed by one file-unreadable entry for each of those files.
std::vector<journal_entry> outcome_entries(const jobs::job_outcome& outcome);

} // namespace telmaris::taskstore
