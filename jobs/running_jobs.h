#pragma once

#include "jobs/copy_job.h"
#include "jobs/deletion_job.h"
#include "jobs/job_files.h"

#include <filesystem>
#include <functional>
#include <vector>

// The jobs of a jobs folder that have not ended yet.
namespace telmaris::jobs {

class job_starter;

/// Gives every job whose runner died before writing its outcome an outcome, so that no copy ends
/// unseen: succeeded when its renaming note shows the copy under its final name, failed
/// otherwise; a job whose outcome was already credited ends without one. Removes what the dead
/// runner left in the jobs folder. Returns the outcomes it wrote.
std::vector<job_outcome> settle_abandoned_jobs(const std::filesystem::path& jobs_folder);

/// The jobs still running: those whose description somebody holds.
std::vector<copy_job> running_jobs(const std::filesystem::path& jobs_folder);

/// Starts again, through `starter`, every deletion in `jobs_folder` that nobody holds and
/// `allowed` lets through, so that a deletion that was stopped is finished; the description of
/// one it refuses is removed and nothing deleted for it.
void restart_stopped_deletions(const std::filesystem::path& jobs_folder, job_starter& starter,
                               const std::function<bool(const deletion_job&)>& allowed);

} // namespace telmaris::jobs
