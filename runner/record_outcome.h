#pragma once

#include "jobs/job_files.h"

#include <filesystem>

namespace telmaris::runner {

/// Writes the job's outcome to its file in `jobs_folder` and appends its line to the program
/// folder's journal. False when the outcome file could not be written; the journal line is
/// still tried, so that the end of the job is told somewhere.
bool record_outcome(const std::filesystem::path& jobs_folder, const jobs::job_outcome& outcome);

} // namespace telmaris::runner
