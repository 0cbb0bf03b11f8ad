#pragma once

#include "jobs/copy_job.h"

#include <optional>
#include <string>

// A copy must never land on, in or around its own source: its swap would replace the source
// and its deletion would take it.
namespace telmaris::jobs {

/// Why `job` must not be made: its copy, the final name in its destination folder, would be its
/// source, lie in it or hold it. Nothing when the two are apart.
std::optional<std::string> copy_overlap_refusal(const copy_job& job);

} // namespace telmaris::jobs
