#pragma once

#include <string>
#include <vector>

// The copy commands as plain values: what the task store builds and the job runner runs.
namespace telmaris::jobs {

enum class window_style { hidden, minimized_focus };

/// One command to start. On the posix profile `args` is the argument vector, program first, each
/// element passed as one exact argument. On the windows profile `args` holds one element, the
/// whole command line as CreateProcessW takes it.
struct command {
    std::vector<std::string> args;
    window_style style = window_style::hidden;
    bool operator==(const command&) const = default;
};

} // namespace telmaris::jobs
