#pragma once

#include <string>
#include <vector>

// The copy commands as plain values: what the task store builds and the job starter runs.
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

enum class window_style { hidden, minimized_focus };

/// One command to start. On the posix profile `args` is the argument vector, program first, each
/// element passed as one exact argument. On the windows profile `args` holds one element, the
/// whole command line as CreateProcessW takes it.
struct command {
    std::vector<std::string> args;
    window_style style = window_style::hidden;
    bool operator==(const command&) const = default;
};

} // namespace telmaris::platform
