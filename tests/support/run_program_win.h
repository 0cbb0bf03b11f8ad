#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace telmaris::test {

/// Starts `program` with `arguments`, each quoted, its standard handles on NUL: the process, or
/// nothing when it could not start.
///
/// Wine passes every inheritable handle on to a child, whatever list it is given, and a runner
/// whose start a kill cut short lives on suspended: holding the test's output, it would keep
/// ctest waiting for ever. So no handle of the test is inheritable but the NUL one.
inline std::optional<HANDLE> start_program(const std::filesystem::path& program,
                                           const std::vector<std::filesystem::path>& arguments) {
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
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::CloseHandle(null);
    if (started == 0) {
        return std::nullopt;
    }
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

/// Runs `program` as start_program does and waits at most `seconds` for its end: its exit status,
/// or nothing when it could not start or did not end in time (it is then killed).
inline std::optional<DWORD> run_program(const std::filesystem::path& program,
                                        const std::vector<std::filesystem::path>& arguments,
                                        DWORD seconds = 60) {
    const std::optional<HANDLE> process = start_program(program, arguments);
    if (!process) {
        return std::nullopt;
    }
    std::optional<DWORD> status;
    if (::WaitForSingleObject(*process, seconds * 1000) == WAIT_OBJECT_0) {
        DWORD code = 1;
        ::GetExitCodeProcess(*process, &code);
        status = code;
    } else {
        ::TerminateProcess(*process, 1);
    }
    ::CloseHandle(*process);
    return status;
}

} // namespace telmaris::test
