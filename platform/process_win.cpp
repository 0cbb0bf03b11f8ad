#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/job_files.h"
#include "process.h"
#include "wide_text_win.h"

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

// Only the description's handle is inherited, through an explicit list, so that no other
// handle of this program leaks into the runner.
bool start_detached(const std::filesystem::path& runner, std::wstring line, HANDLE description) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string storage(size, '\0');
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (::InitializeProcThreadAttributeList(attributes, 1, 0, &size) == 0) {
        return false;
    }
    HANDLE inherited[] = {description};
    const bool listed =
        ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                    sizeof inherited, nullptr, nullptr) != 0;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = attributes;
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
    ::DeleteProcThreadAttributeList(attributes);
    if (started) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    return started;
}

} // namespace

platform_profile native_profile() {
    return platform_profile::windows;
}

std::filesystem::path job_runner_path() {
    return program_folder() / L"job_runner.exe";
}

// The runner is a process of its own from the start: every step of the copy goes on when this
// program ends, and this call returns once CreateProcessW has.
std::unique_ptr<job> system_job_starter::start(const copy_job& copy) {
    auto watch = std::make_unique<outcome_file_job>(jobs_folder(), copy.id);
    std::error_code error;
    std::filesystem::create_directories(jobs_folder(), error);
    const DWORD attributes = ::GetFileAttributesW(runner_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        refuse(copy, "the job runner " + path_text(runner_) + " is missing");
        return watch;
    }
    const std::unique_ptr<held_description> description =
        held_description::create(jobs_folder(), copy);
    if (!description) {
        refuse(copy, "the job description cannot be written in " + path_text(jobs_folder()));
        return watch;
    }
    const auto handle = reinterpret_cast<HANDLE>(description->native());
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const std::wstring line = quoted(runner_.wstring()) + L" " + quoted(jobs_folder().wstring()) +
                              L" " + widen(copy.id, CP_UTF8) + L" " +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(handle));
    if (!start_detached(runner_, line, handle)) {
        const DWORD why = ::GetLastError();
        refuse(copy, "the job runner could not be started: error " + std::to_string(why));
        ::DeleteFileW(description_path(jobs_folder(), copy.id).c_str());
    }
    return watch;
}

void system_job_starter::start_deletion(const deletion_job& deletion) {
    std::error_code error;
    std::filesystem::create_directories(jobs_folder(), error);
    const std::unique_ptr<held_description> description = held_description::create(
        deletion_path(jobs_folder(), deletion.id), deletion_text(deletion));
    const DWORD attributes = ::GetFileAttributesW(runner_.c_str());
    if (!description || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return;
    }
    const auto handle = reinterpret_cast<HANDLE>(description->native());
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const std::wstring line = quoted(runner_.wstring()) + L" " + quoted(jobs_folder().wstring()) +
                              L" " + widen(deletion.id, CP_UTF8) + L" " +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(handle));
    start_detached(runner_, line, handle);
}

} // namespace telmaris::platform
