#pragma once

#include "jobs/copy_job.h"
#include "jobs/failure_reason.h"

#include <cstddef>
#include <optional>
#include <string>

namespace telmaris::runner {

/// Windows' limit on a path's length in UTF-16 characters, its ending NUL left out: past it
/// xcopy fails, or crashes.
inline constexpr std::size_t longest_windows_path = 259;

/// Why `job` cannot be made within Windows' path limit, naming the path past it: a source path,
/// or the longest path its copy would have, staged or under its final name, in `dest` (without
/// its ending backslash). Nothing when every path fits. One walk of the source folder, reading
/// no file.
std::optional<jobs::failure_reason> path_past_limit(const jobs::copy_job& job,
                                                    const std::wstring& dest);

} // namespace telmaris::runner
