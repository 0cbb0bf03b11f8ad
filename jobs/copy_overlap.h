#pragma once

#include "jobs/copy_job.h"
#include "jobs/failure_reason.h"

#include <optional>
#include <string>

// A copy must never land on, in or around its own source: its swap would replace the source
// and its deletion would take it.
namespace telmaris::jobs {

/// Why `job` must not be made: its copy, the final name in its destination folder, would be its
/// source, lie in it or hold it (the field `way`: same, inside or around). Nothing when the two
/// are apart.
std::optional<failure_reason> copy_overlap_refusal(const copy_job& job);

} // namespace telmaris::jobs
