#pragma once

#include "platform/process.h"

#include <string>

namespace telmaris::config {

/// A picked destination folder as the editor shows it: ending in the path separator of
/// `profile`, added only when it is not already there (a drive's or the file system's root).
std::string with_trailing_separator(std::string folder, platform::platform_profile profile);

} // namespace telmaris::config
