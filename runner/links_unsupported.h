#pragma once

#include "jobs/copy_job.h"

#include <filesystem>

namespace telmaris::runner {

/// Journals that the destination folder of `job` takes no hard links, so its linked copies are
/// made whole: once a day for each destination folder, so that a daily copy does not repeat it.
void note_links_unsupported(const std::filesystem::path& jobs_folder, const jobs::copy_job& job);

} // namespace telmaris::runner
