#pragma once

#include <string>

// The two forms paths and copy commands are built in, and the one of the system built for.
namespace telmaris::platform {

/// The two forms copy commands are built in.
enum class platform_profile { windows, posix };

/// The profile of the system this program was built for.
platform_profile native_profile();

/// `\` on the windows profile, `/` on the posix one.
char path_separator(platform_profile profile);

/// `path` ending in the separator of `profile`, added only when it is not already there (a
/// drive's or the file system's root).
std::string with_trailing_separator(std::string path, platform_profile profile);

} // namespace telmaris::platform
