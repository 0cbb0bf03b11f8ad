#pragma once

#include "jobs/command.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A program run to its end with nothing to read on its input, its output and error output kept:
// rclone's steps and an archiver run in a local staging folder before its archive goes remote.
namespace telmaris::runner {

struct program_run {
    bool missing = false;                   ///< the program was not found
    std::optional<std::string> start_error; ///< why it could not be started, when it was not
    int exit_status = 0;
    std::string output;
    std::string errors;
};

/// `program` with `args`, started directly. On Windows the arguments are quoted into one command
/// line as a C runtime parses it back (`command_line`).
program_run run_program(const std::string& program, const std::vector<std::string>& args);

/// A copy command of the task (`jobs::command`, its own form on each system) run with `folder`
/// as its working folder.
program_run run_command_in(const jobs::command& command, const std::filesystem::path& folder);

/// `program` and `args` as one Windows command line: each quoted when it is empty or holds a
/// blank, a tab or '"', with the backslashes before a '"' doubled.
std::string command_line(const std::string& program, const std::vector<std::string>& args);

} // namespace telmaris::runner
