#pragma once

#include "platform/job_description.h"

#include <filesystem>
#include <optional>
#include <string>

// Starting a program in a process of its own that outlives this one, handed a held description.
namespace telmaris::platform {

/// A program to start detached, and what it is handed. On posix its arguments are `folder` and
/// `name`, and it finds the description open at descriptor 3. On Windows they are `folder`, the
/// description's path and an inherited event, which it signals once it has opened the
/// description itself.
struct detached_start {
    std::filesystem::path program;
    std::filesystem::path folder;
    std::string name;
    std::filesystem::path description_path;
    /// The file the program's work ends in, or empty when it has none. When it is set and the
    /// program does not start, the description is removed; on posix, where a failed load is seen
    /// only in the child, that child also writes `failure_text` there whole, so that it is there
    /// even when this program is killed meanwhile. On Windows a program that never signalled but
    /// whose file is there took the job all the same.
    std::filesystem::path result_path;
    std::string failure_text;
};

inline constexpr const char* program_missing = "is missing";
inline constexpr const char* program_not_executable = "is not an executable file";

/// Why `program` cannot be run (program_missing, program_not_executable); nothing when it can.
std::optional<std::string> unrunnable(const std::filesystem::path& program);

/// Starts `start.program`, handing it `description`, and returns once it has loaded (posix) or
/// holds the description (Windows): why it did not start ("could not be started: ...", or "ended
/// before it took the job"), nothing when it started.
std::optional<std::string> start_detached(const detached_start& start,
                                          const held_description& description);

/// The file name of the job runner beside the programs.
std::filesystem::path job_runner_path();

} // namespace telmaris::platform
