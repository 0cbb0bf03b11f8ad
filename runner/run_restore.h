#pragma once

#include "jobs/restore_job.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace telmaris::runner {

/// Does the restore or check `job`, journals how it ended, writes its result beside its
/// description and then removes the description. Returns the runner's exit status: 0 done, 1 not
/// done or its result not written. A copy at a remote is read with the rclone program `rclone`.
int run_restore(const std::filesystem::path& jobs_folder, const jobs::restore_job& job,
                std::int64_t started, const std::string& rclone);

/// Answers a restore's description that is not whole (jobs::parse_restore) with a failed result
/// of job `id`, journaled, and removes the description: nothing is restored or checked. Returns
/// the runner's exit status as run_restore does, 2 for an id no job may have.
int refuse_restore(const std::filesystem::path& jobs_folder, const std::string& id);

} // namespace telmaris::runner
