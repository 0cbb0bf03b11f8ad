#pragma once

#include "jobs/job_files.h"
#include "taskstore/run_journal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A job's outcome as the journal tells it; written by the runner that made the copy, so that an
// outcome reaches the journal also while no program that started the job is running.
namespace telmaris::taskstore {

/// job-succeeded with its duration, job-failed with the command, its exit status and its last
/// error line, or job-not-started with the reason; a copy kept without files it could not read
/// is job-succeeded-with-errors, followed by one file-unreadable entry for each of those files.
/// A linked copy's job-succeeded line also gives its linked and copied files and the bytes of
/// those copied: "…, 1 copied, 4096 new bytes".
std::vector<journal_entry> outcome_entries(const jobs::job_outcome& outcome);

/// copy-deleted for an old copy rotated out past the keep count: written by Monitor for a local
/// copy set aside, and by the runner once it has purged a remote one.
journal_entry rotated_out_entry(int item, int destination, std::string source,
                                std::string copy_path);

inline constexpr std::string_view new_bytes_words = " new bytes";

/// The new bytes a job-succeeded line's `detail` gives; nothing for a copy made whole.
std::optional<long long> new_bytes_of(std::string_view detail);

} // namespace telmaris::taskstore
