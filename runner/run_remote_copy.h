#pragma once

#include "jobs/copy_job.h"
#include "jobs/deletion_job.h"
#include "jobs/job_files.h"

#include <filesystem>
#include <string>

// A copy to an `rclone:` destination: made under a staging name at the remote, checked against
// its source, and only then given its final name; a failure leaves nothing of it there.
namespace telmaris::runner {

/// Runs `job` with the rclone program `rclone`; an archive is made first in a staging folder of
/// its own in `jobs_folder`. The outcome's times are left to the caller.
jobs::job_outcome run_remote_copy(const jobs::copy_job& job,
                                  const std::filesystem::path& jobs_folder,
                                  const std::string& rclone);

/// Sets the old copy of `deletion` aside under its deleting name at the remote, then purges it
/// whole with rclone; true once nothing of it is left under either name.
bool delete_remote_copy(const jobs::deletion_job& deletion, const std::string& rclone);

} // namespace telmaris::runner
