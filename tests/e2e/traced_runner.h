#pragma once

#include "platform/file_ops.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The job runner of a program folder run under strace (posix only): its system calls are written
// to a log, and strace can kill or stop it at one exact call of its own, so that a test reaches
// the very step it means without any hook in the shipped runner.
namespace telmaris::test {

inline const std::filesystem::path strace_program = "/usr/bin/strace";

/// For strace's `-E`: LeakSanitizer cannot run under ptrace and would fail a sanitized build.
inline const std::string untraceable_checks_off = "ASAN_OPTIONS=detect_leaks=0";

/// Whether strace is installed and may trace here (a container can forbid it).
inline bool strace_works() {
    return std::filesystem::exists(strace_program) &&
           run_program(strace_program, {"-o", "/dev/null", "/bin/true"}) == 0;
}

/// Replaces `runner` with a script that runs the built runner under strace with `options`,
/// writing what it saw to `log`; untrace_runner puts the built runner back.
inline void trace_runner(const std::filesystem::path& runner, const std::filesystem::path& log,
                         const std::string& options) {
    const std::filesystem::path traced = runner.string() + ".traced";
    if (!std::filesystem::exists(traced)) {
        std::filesystem::copy_file(platform::to_path(JOB_RUNNER_BINARY), traced);
    }
    std::filesystem::remove(runner);
    write_file(runner, "#!/bin/sh\nexec " + strace_program.string() + " -q -y -o '" + log.string() +
                           "' " + "-E " + untraceable_checks_off + ' ' + options + " '" +
                           traced.string() + "' \"$@\"\n");
    std::filesystem::permissions(runner, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec);
}

inline void untrace_runner(const std::filesystem::path& runner) {
    std::filesystem::remove(runner);
    std::filesystem::copy_file(platform::to_path(JOB_RUNNER_BINARY), runner);
}

/// A process of the program `program` when it is stopped, as a SIGSTOP or a delay strace gave it
/// leaves it.
inline std::optional<pid_t> stopped_program(const std::filesystem::path& program) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path() / "exe", unreadable) != program) {
            continue;
        }
        // The state follows the name in parentheses: T stopped, t stopped while traced.
        const std::string stat = file_text(entry.path() / "stat");
        const auto end = stat.rfind(") ");
        if (end != std::string::npos && end + 2 < stat.size() &&
            (stat[end + 2] == 'T' || stat[end + 2] == 't')) {
            return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
        }
    }
    return std::nullopt;
}

/// The traced runner's process when it is stopped.
inline std::optional<pid_t> stopped_runner(const std::filesystem::path& runner) {
    return stopped_program(runner.string() + ".traced");
}

inline std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace telmaris::test
