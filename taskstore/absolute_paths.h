#pragma once

#include "jobs/failure_reason.h"
#include "platform/profile.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string>
#include <string_view>

// Every path handed to a program is absolute, so that none can be read as one of its switches.
namespace telmaris::taskstore {

/// Whether `path` is absolute on `profile`: "/…" on posix; "X:\…" or "\\server\share…" on
/// windows (the device forms "\\?\" and "\\.\" are not).
bool is_absolute_path(std::string_view path, platform::platform_profile profile);

/// Why the copy of `item` to destination `d` must not be formed: its source or that destination
/// is not an absolute path, or that destination is a remote rclone could misread. Nothing when
/// both may be used.
std::optional<jobs::failure_reason> path_refusal(const task_item& item, int d,
                                                 platform::platform_profile profile);

} // namespace telmaris::taskstore
