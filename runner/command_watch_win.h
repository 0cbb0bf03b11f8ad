#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <windows.h>

namespace telmaris::runner {

/// How long a command may show no sign of work before it counts as hung: ten minutes, or the
/// whole seconds in TELMARIS_HANG_SECONDS when that is set (for tests, and for media so slow
/// that a sign can take longer).
std::chrono::seconds hang_limit();

/// Tells a command that hung from one that works slowly. Signs of work: its output (xcopy names
/// each file it copies), its own reads and writes, and what its staging folder holds, in number
/// and size: one huge file copied slowly prints nothing, but grows or does I/O all along.
class command_watch {
public:
    command_watch(HANDLE process, std::wstring staging, std::chrono::seconds limit);

    /// Called again and again while the command runs, `printed` telling whether it wrote
    /// anything since the last call: true once it has shown no sign of work for the limit.
    bool hung(bool printed);

private:
    using clock = std::chrono::steady_clock;
    std::uint64_t io_done() const;
    std::uint64_t staged() const;

    HANDLE process_;
    std::wstring staging_;
    std::chrono::seconds limit_;
    clock::duration check_every_;
    clock::time_point last_sign_;
    clock::time_point last_check_;
    std::uint64_t io_ = 0;
    std::uint64_t staged_ = 0;
};

} // namespace telmaris::runner
