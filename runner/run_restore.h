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

} // namespace telmaris::runner
