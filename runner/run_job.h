#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace telmaris::runner {

/// Does the job whose description `text` the runner has read and holds: deletes the old copy it
/// set aside, or makes the copy, records its outcome and removes the description. A description
/// whose outcome could not be written stays, and its end is found by whoever looks next.
/// Returns the runner's exit status: 0 done, 1 not done or not recorded, 2 a description that
/// is not job `id`'s.
int run_job(const std::filesystem::path& jobs_folder, const std::string& id,
            const std::string& text, std::int64_t started);

} // namespace telmaris::runner
