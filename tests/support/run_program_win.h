#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace telmaris::test {

/// Runs `program` with `arguments`, each quoted, and waits at most `seconds` for its end: its
/// exit status, or nothing when it could not start or did not end in time (it is then killed).
inline std::optional<DWORD> run_program(const std::filesystem::path& program,
                                        const std::vector<std::filesystem::path>& arguments,
                                        DWORD seconds = 60) {
    std::wstring command_line = L"\"" + program.wstring() + L"\"";
    for (const std::filesystem::path& argument : arguments) {
        command_line += L" \"" + argument.wstring() + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process) == 0) {
        return std::nullopt;
    }
    ::CloseHandle(process.hThread);
    std::optional<DWORD> status;
    if (::WaitForSingleObject(process.hProcess, seconds * 1000) == WAIT_OBJECT_0) {
        DWORD code = 1;
        ::GetExitCodeProcess(process.hProcess, &code);
        status = code;
    } else {
        ::TerminateProcess(process.hProcess, 1);
    }
    ::CloseHandle(process.hProcess);
    return status;
}

} // namespace telmaris::test
