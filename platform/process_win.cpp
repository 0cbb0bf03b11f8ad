#include "platform/file_ops.h"
#include "platform/inherited_handles_win.h"
#include "platform/process.h"
#include "platform/profile.h"

#include <string>
#include <system_error>
#include <windows.h>

namespace telmaris::platform {
namespace {

// Arguments of our own (folders and an id) never hold a quote; a trailing backslash would
// escape the closing quote, so none is written.
std::wstring quoted(std::wstring text) {
    while (!text.empty() && text.back() == L'\\') {
        text.pop_back();
    }
    return L"\"" + text + L"\"";
}

// Only the claim event is inherited, through an explicit list, so that no other handle of this
// program leaks into the runner. The runner's process, or nothing when it did not start.
HANDLE start_detached(const std::filesystem::path& runner, std::wstring line, HANDLE claimed) {
    HANDLE inherited[] = {claimed};
    const inherited_handles only(inherited);
    const bool listed = only.get() != nullptr;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = only.get();
    PROCESS_INFORMATION process{};
    const std::wstring program = runner.wstring();
    const DWORD detached = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP |
                           EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
    // A job object that kills its processes with the program would take the runner along:
    // break away from it where that is allowed.
    bool started = listed && ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                              detached | CREATE_BREAKAWAY_FROM_JOB, nullptr,
                                              nullptr, &startup.StartupInfo, &process) != 0;
    if (listed && !started) {
        started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, detached,
                                   nullptr, nullptr, &startup.StartupInfo, &process) != 0;
    }
    if (!started) {
        return nullptr;
    }
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

struct launch {
    bool started = false; ///< CreateProcessW made the runner
    bool taken = false;   ///< the runner has opened the description
    DWORD error = 0;      ///< why the runner was not made
};

// Starts the runner on `description` and waits until it has opened the file itself: it signals
// an event it inherits, or ends first. The description is not inherited: a runner whose starter
// was killed inside CreateProcessW stays suspended for ever, and must not hold it, so that
// Monitor settles the job.
launch start_runner(const std::filesystem::path& runner, const std::filesystem::path& jobs,
                    const std::filesystem::path& description) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE claimed = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
    if (claimed == nullptr) {
        return {false, false, ::GetLastError()};
    }
    const std::wstring line = quoted(runner.wstring()) + L" " + quoted(jobs.wstring()) + L" " +
                              quoted(description.wstring()) + L" " +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(claimed));
    launch result;
    const HANDLE process = start_detached(runner, line, claimed);
    result.error = ::GetLastError();
    if (process != nullptr) {
        result.started = true;
        HANDLE either[] = {claimed, process};
        constexpr DWORD claim_time_ms = 30000;
        result.taken = ::WaitForMultipleObjects(2, either, FALSE, claim_time_ms) == WAIT_OBJECT_0;
        ::CloseHandle(process);
    }
    ::CloseHandle(claimed);
    return result;
}

} // namespace

platform_profile native_profile() {
    return platform_profile::windows;
}

std::filesystem::path job_runner_path() {
    return program_folder() / L"job_runner.exe";
}

std::optional<std::string> unrunnable(const std::filesystem::path& program) {
    const DWORD attributes = ::GetFileAttributesW(program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return program_missing;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return program_not_executable;
    }
    return std::nullopt;
}

// The program is a process of its own from the start: its work goes on when this program ends.
// This call returns once the program holds the description.
std::optional<std::string> start_detached(const detached_start& start,
                                          const held_description& /*handed by its path*/) {
    const launch launched = start_runner(start.program, start.folder, start.description_path);
    std::error_code error;
    if (launched.taken || std::filesystem::exists(start.result_path, error)) {
        return std::nullopt;
    }
    if (!start.result_path.empty()) {
        ::DeleteFileW(start.description_path.c_str());
    }
    return launched.started ? "ended before it took the job"
                            : "could not be started: error " + std::to_string(launched.error);
}

} // namespace telmaris::platform
