#pragma once

#include "jobs/deletion_job.h"

#include <filesystem>
#include <string>

namespace telmaris::runner {

/// Deletes what `job` set aside, then its description in `jobs_folder`; 0 when nothing is left.
/// A deletion that could not finish keeps its description, to be started again.
int run_deletion(const std::filesystem::path& jobs_folder, const jobs::deletion_job& job);

/// The same for an old copy at a remote, set aside there and purged with `rclone`; its line is
/// journaled once it is gone.
int run_remote_deletion(const std::filesystem::path& jobs_folder, const jobs::deletion_job& job,
                        const std::string& rclone);

} // namespace telmaris::runner
