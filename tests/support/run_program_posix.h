#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace telmaris::test {

using process = pid_t;

/// Starts `program` with `arguments` in `working_folder` (else in this one), its standard streams
/// on /dev/null and Qt on its offscreen platform: the process, or nothing when it could not start.
inline std::optional<process> start_program(const std::filesystem::path& program,
                                            const std::vector<std::filesystem::path>& arguments,
                                            const std::filesystem::path& working_folder = {}) {
    std::vector<std::string> words{program.string()};
    for (const std::filesystem::path& argument : arguments) {
        words.push_back(argument.string());
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    posix_spawn_file_actions_t streams;
    ::posix_spawn_file_actions_init(&streams);
    for (const int fd : {0, 1, 2}) {
        ::posix_spawn_file_actions_addopen(&streams, fd, "/dev/null", O_RDWR, 0);
    }
    if (!working_folder.empty()) {
        ::posix_spawn_file_actions_addchdir_np(&streams, working_folder.c_str());
    }
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &streams, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&streams);
    return error == 0 ? std::optional<process>(pid) : std::nullopt;
}

/// Ends `running` at once, as a power cut would, and waits for its end.
inline void kill_program(process running) {
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

/// Waits at most `seconds` for the end of `running`: its exit status, or nothing when it was ended
/// by a signal or did not end in time (it is then killed).
inline std::optional<int> wait_for_end(process running, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(running, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill_program(running);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

/// Runs `program` as start_program does and waits at most `seconds` for its end: its exit status,
/// or nothing when it could not start, was ended by a signal or did not end in time (it is then
/// killed).
inline std::optional<int> run_program(const std::filesystem::path& program,
                                      const std::vector<std::filesystem::path>& arguments,
                                      const std::filesystem::path& working_folder = {},
                                      int seconds = 60) {
    const std::optional<process> started = start_program(program, arguments, working_folder);
    if (!started) {
        return std::nullopt;
    }
    return wait_for_end(*started, seconds);
}

/// Kills every process whose program lies in `folder`, such as job runners still at work when a
/// test ends: how many there were.
inline int end_programs_in(const std::filesystem::path& folder) {
    int ended = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code unreadable;
        const std::filesystem::path exe =
            std::filesystem::read_symlink(entry.path() / "exe", unreadable);
        if (!unreadable && exe.parent_path() == folder) {
            ::kill(static_cast<pid_t>(std::stoi(name)), SIGKILL);
            ++ended;
        }
    }
    return ended;
}

} // namespace telmaris::test
