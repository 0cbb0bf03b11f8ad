#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Running a program to its end, the one way each system does it: started directly, never through
// a shell, with nothing on its input; its output and error output read as they come; stopped on
// request with whatever it started; its end learnt the moment it comes.
namespace telmaris::platform {

/// How a program's console shows on Windows; posix has none.
enum class program_window { none, hidden, minimized };

struct program_start {
    /// On posix the program (looked for on PATH when it names no folder) and its arguments, each
    /// passed as it is; on Windows one element, the whole command line (`command_line`).
    std::vector<std::string> args;
    /// Its working folder; empty for ours.
    std::filesystem::path folder;
    /// On posix a folder held open to run in instead of `folder`, so that a name swapped since
    /// it was opened is not followed; -1 for none.
    int folder_descriptor = -1;
    /// Its messages in the C.UTF-8 locale, whose words and quoting of names are fixed (posix).
    bool fixed_locale = false;
    /// False to send its output to nothing, unread.
    bool read_output = true;
    program_window window = program_window::none;
};

/// Told what a running program does, on the thread that runs it.
class program_watch {
public:
    virtual ~program_watch() = default;
    /// Its process: the pid on posix, the process's handle on Windows.
    virtual void started(std::uintptr_t /*process*/) {}
    virtual void output(std::string_view /*gained*/) {}
    virtual void errors(std::string_view /*gained*/) {}
    /// Asked after each piece it wrote (`wrote`) and whenever it has written nothing for
    /// `quiet`: true to have it stopped. On posix it is asked to end, then killed when it is
    /// still there `stop_grace` on; on Windows it is ended at once.
    virtual bool stop(bool /*wrote*/) { return false; }
    std::chrono::milliseconds quiet{1000};
};

inline constexpr std::chrono::seconds stop_grace{5};

struct program_end {
    std::optional<int> start_error; ///< errno, or Windows' error code, when it did not start
    bool missing = false;           ///< the program was not found
    bool stopped = false;           ///< ended because its watch asked for it
    int exit_status = 0;            ///< on posix 128 + the signal that ended it
};

/// Runs `start` to its end, telling `watch` as it goes.
program_end run_program(const program_start& start, program_watch& watch);

/// Runs `start` with every signal blocked in this thread, so that a thread it starts takes none
/// of them: a program's end (SIGCHLD) is then told to the thread that runs it. Nothing to block
/// on Windows.
void with_signals_blocked(const std::function<void()>& start);

/// `program` and `args` as `program_start::args` takes them on this system.
std::vector<std::string> program_args(const std::string& program,
                                      const std::vector<std::string>& args);

/// A start error in words: the system's text on posix, "error <code>" on Windows.
std::string start_error_text(int error);

/// `program` and `args` as one Windows command line: each quoted when it is empty or holds a
/// blank, a tab or '"', with the backslashes before a '"' doubled.
std::string command_line(const std::string& program, const std::vector<std::string>& args);

} // namespace telmaris::platform
