#include "process.h"
#include "wide_text_win.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <windows.h>

namespace telmaris::platform {
namespace {

using shared_state = std::shared_ptr<std::atomic<job_state>>;

class windows_job final : public job {
public:
    explicit windows_job(shared_state state) : state_(std::move(state)) {}
    job_state poll() override { return state_->load(); }

private:
    shared_state state_;
};

// Starts one command line with its window style; the process, or nothing when it did not start.
std::optional<HANDLE> create_one(std::wstring line, window_style style) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow =
        static_cast<WORD>(style == window_style::hidden ? SW_HIDE : SW_SHOWMINIMIZED);
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                         nullptr, nullptr, &startup, &process) == 0) {
        return std::nullopt;
    }
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

job_state wait_for_exit(HANDLE process) {
    ::WaitForSingleObject(process, INFINITE);
    DWORD exit_code = 1;
    ::GetExitCodeProcess(process, &exit_code);
    ::CloseHandle(process);
    return exit_code == 0 ? job_state::succeeded : job_state::exited_nonzero;
}

struct wide_command {
    std::wstring line;
    window_style style;
};

void run_job(HANDLE first, const std::vector<wide_command>& rest, const shared_state& state) {
    job_state outcome = wait_for_exit(first);
    for (const wide_command& c : rest) {
        const std::optional<HANDLE> process = create_one(c.line, c.style);
        if (!process) {
            outcome = job_state::not_started;
            break;
        }
        outcome = wait_for_exit(*process);
    }
    state->store(outcome);
}

shared_state ended_as(job_state outcome) {
    return std::make_shared<std::atomic<job_state>>(outcome);
}

} // namespace

platform_profile native_profile() {
    return platform_profile::windows;
}

// The first command is a process before start() returns, so a program that ends at once still
// starts its job. The others are started from a detached thread of this program: a command
// already running goes on, but none is started once the program has ended.
std::unique_ptr<job> system_job_starter::start(std::vector<command> commands) {
    std::vector<wide_command> lines;
    for (const command& c : commands) {
        if (c.args.size() != 1) {
            return std::make_unique<windows_job>(ended_as(job_state::not_started));
        }
        lines.push_back({widen(c.args.front(), CP_UTF8), c.style});
    }
    if (lines.empty()) {
        return std::make_unique<windows_job>(ended_as(job_state::succeeded));
    }
    const std::optional<HANDLE> first = create_one(lines.front().line, lines.front().style);
    if (!first) {
        return std::make_unique<windows_job>(ended_as(job_state::not_started));
    }
    lines.erase(lines.begin());
    auto state = ended_as(job_state::running);
    try {
        std::thread(run_job, *first, std::move(lines), state).detach();
    } catch (const std::system_error&) {
        // The first command runs on unwatched; the rest can never start.
        ::CloseHandle(*first);
        state->store(job_state::not_started);
    }
    return std::make_unique<windows_job>(state);
}

} // namespace telmaris::platform
