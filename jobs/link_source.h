#pragma once

#include "jobs/copy_job.h"

#include <optional>
#include <string>

// The copy a linked copy shares its unchanged files with, held by the runner to the same rules
// as any path read back from the jobs folder.
namespace telmaris::jobs {

/// The name, directly in the job's destination folder, of the copy `job` links from: a folder
/// copy whose `link_from` is the destination folder and one plain name that is the source's last
/// step, alone or followed by "_dd.mm.yyyy" of a real day. Nothing for a job to be made whole.
std::optional<std::string> link_source_name(const copy_job& job);

} // namespace telmaris::jobs
