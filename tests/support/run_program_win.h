#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

// After windows.h, whose definitions it needs.
#include <tlhelp32.h>

namespace telmaris::test {

using process = HANDLE;

/// Starts `program` with `arguments`, each quoted, in `working_folder` (else in this one), its
/// standard handles on NUL: the process, or nothing when it could not start.
///
/// Wine passes every inheritable handle on to a child, whatever list it is given, and a runner
/// whose start a kill cut short lives on suspended: holding the test's output, it would keep
/// ctest waiting for ever. So no handle of the test is inheritable but the NUL one.
inline std::optional<process> start_program(const std::filesystem::path& program,
                                            const std::vector<std::filesystem::path>& arguments,
                                            const std::filesystem::path& working_folder = {}) {
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        ::SetHandleInformation(::GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    }
    std::wstring command_line = L"\"" + program.wstring() + L"\"";
    for (const std::filesystem::path& argument : arguments) {
        command_line += L" \"" + argument.wstring() + L"\"";
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inheritable, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null;
    startup.hStdOutput = null;
    startup.hStdError = null;
    PROCESS_INFORMATION info{};
    const BOOL started = ::CreateProcessW(
        nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
        working_folder.empty() ? nullptr : working_folder.c_str(), &startup, &info);
    const DWORD error = ::GetLastError();
    ::CloseHandle(null);
    if (started == 0) {
        std::fprintf(stderr, "CreateProcessW failed with error %lu\n", error);
        return std::nullopt;
    }
    ::CloseHandle(info.hThread);
    return info.hProcess;
}

/// Ends `running` at once, as a power cut would, and waits for its end.
inline void kill_program(process running) {
    ::TerminateProcess(running, 9);
    ::WaitForSingleObject(running, INFINITE);
    ::CloseHandle(running);
}

/// Waits at most `seconds` for the end of `running`: its exit status, or nothing when it did not
/// end in time (it is then killed).
inline std::optional<int> wait_for_end(process running, int seconds) {
    if (::WaitForSingleObject(running, static_cast<DWORD>(seconds) * 1000) != WAIT_OBJECT_0) {
        kill_program(running);
        return std::nullopt;
    }
    DWORD code = 1;
    ::GetExitCodeProcess(running, &code);
    ::CloseHandle(running);
    return static_cast<int>(code);
}

/// Runs `program` as start_program does and waits at most `seconds` for its end: its exit status,
/// or nothing when it could not start or did not end in time (it is then killed).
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

/// Ends every process whose program lies in `folder`: how many there were. A runner whose start
/// a kill of its starter cut short stays suspended for ever, holding nothing of its job's but
/// still the folder and what Wine gave it of the test's output.
inline int end_programs_in(const std::filesystem::path& folder) {
    int ended = 0;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more != 0;
         more = ::Process32NextW(snapshot, &entry)) {
        const HANDLE running = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                                             FALSE, entry.th32ProcessID);
        if (running == nullptr) {
            continue;
        }
        wchar_t image[MAX_PATH * 4];
        DWORD size = MAX_PATH * 4;
        if (::QueryFullProcessImageNameW(running, 0, image, &size) != 0 &&
            std::filesystem::path(std::wstring(image, size)).parent_path() == folder) {
            ::TerminateProcess(running, 9);
            ::WaitForSingleObject(running, 5000);
            ++ended;
        }
        ::CloseHandle(running);
    }
    ::CloseHandle(snapshot);
    return ended;
}

} // namespace telmaris::test
