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

// Starts one command line with its window style and waits for it; nothing when it did not start.
std::optional<DWORD> run_one(std::wstring line, window_style style) {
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
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 1;
    ::GetExitCodeProcess(process.hProcess, &exit_code);
    ::CloseHandle(process.hProcess);
    return exit_code;
}

struct wide_command {
    std::wstring line;
    window_style style;
};

void run_job(const std::vector<wide_command>& commands, const shared_state& state) {
    job_state outcome = job_state::succeeded;
    for (const wide_command& c : commands) {
        const std::optional<DWORD> exit_code = run_one(c.line, c.style);
        if (!exit_code) {
            outcome = job_state::not_started;
            break;
        }
        outcome = *exit_code == 0 ? job_state::succeeded : job_state::exited_nonzero;
    }
    state->store(outcome);
}

} // namespace

platform_profile native_profile() {
    return platform_profile::windows;
}

// The commands run from a detached thread of this program: each is a process of its own and
// runs to its end, but commands not yet started when the program exits are never started.
std::unique_ptr<job> system_job_starter::start(std::vector<command> commands) {
    std::vector<wide_command> lines;
    for (const command& c : commands) {
        if (c.args.size() != 1) {
            return std::make_unique<windows_job>(
                std::make_shared<std::atomic<job_state>>(job_state::not_started));
        }
        lines.push_back({widen(c.args.front(), CP_UTF8), c.style});
    }
    auto state = std::make_shared<std::atomic<job_state>>(job_state::running);
    try {
        std::thread(run_job, std::move(lines), state).detach();
    } catch (const std::system_error&) {
        state->store(job_state::not_started);
    }
    return std::make_unique<windows_job>(state);
}

} // namespace telmaris::platform
