#pragma once

#include "jobs/command.h"
#include "platform/program_run.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A program run to its end with nothing to read on its input, its output and error output kept:
// rclone's steps and an archiver run in a local staging folder before its archive goes remote.
namespace telmaris::runner {

struct program_run {
    bool missing = false;                   ///< the program was not found
    std::optional<std::string> start_error; ///< why it could not be started, when it was not
    bool given_up = false;                  ///< stopped while it ran because its watch gave it up
    int exit_status = 0;
    std::string output;
    std::string errors;
};

/// `program` with `args`, started directly (`platform::run_program`). On Windows the arguments
/// are quoted into one command line as a C runtime parses it back (`command_line`).
program_run run_program(const std::string& program, const std::vector<std::string>& args);

/// Told, about once a second while the program runs, what its error output gained since it was
/// last told; true to have the program stopped.
using error_watch = std::function<bool(std::string_view gained)>;

/// The same, with `watch` told of its error output as it runs: a program it gives up is stopped
/// as `platform::run_program` stops one.
program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const error_watch& watch);

/// A copy command of the task (`jobs::command`, its own form on each system) run with `folder`
/// as its working folder.
program_run run_command_in(const jobs::command& command, const std::filesystem::path& folder);

using platform::command_line;

} // namespace telmaris::runner
