/*
 * Runs a program with its output and error output sent to temporary files, and reads both back
 * once it has ended. The public functions differ only in the command line, working folder and
 * watch they hand to run_line, which makes the files, starts the process, waits and collects. With
 * files instead of pipes the child cannot block on a full pipe that nobody reads. Under a watch,
 * the error file is also read through a second handle while the program runs.
 */
#include "platform/handle_guard_win.h"
#include "platform/wide_text_win.h"
#include "runner/program_run.h"

#include <windows.h>

namespace telmaris::runner {
namespace {

using platform::handle_guard;

// A second open of a scratch file succeeds only if it shares the write and delete access the first
// handle holds.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file of the temporary folder that goes when its last handle is closed, and its name.
HANDLE scratch_file(SECURITY_ATTRIBUTES* inheritable, std::wstring& path) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        ::GetTempFileNameW(folder, L"trc", 0, name) == 0) {
        return INVALID_HANDLE_VALUE;
    }
    path = name;
    // GetTempFileNameW has already created the file to reserve its name, so CREATE_ALWAYS is
    // needed: CREATE_NEW would fail.
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, share_all, inheritable, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// What `file` holds past its position, which moves on past it.
std::string gained_since(HANDLE file) {
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) != 0 && n > 0) {
        text.append(buffer, n);
    }
    return text;
}

// The child waited for while `watch` is told, once a second, what its error file gained; one it
// gives up is terminated. The file is read through a handle of its own, so that the position
// the child writes at is not moved.
void wait_watched(HANDLE process, const std::wstring& errors_path, const error_watch& watch,
                  bool& given_up) {
    handle_guard errors(::CreateFileW(errors_path.c_str(), GENERIC_READ, share_all, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    // The wait ends as soon as the process does, so a short program is not held up for the full
    // second.
    while (::WaitForSingleObject(process, 1000) == WAIT_TIMEOUT) {
        // The watch is called even when nothing was gained, so it can measure silence; if the file
        // could not be opened, the program is waited for unwatched.
        if (errors.get() != INVALID_HANDLE_VALUE && watch(gained_since(errors.get()))) {
            // Termination is not immediate: without the second wait the exit status could be read
            // while the process still counts as running.
            given_up = true;
            ::TerminateProcess(process, 1);
            ::WaitForSingleObject(process, INFINITE);
            return;
        }
    }
}

// Moves the position that the child's inherited handle shares, so it must be called after the
// child has ended.
std::string read_all(HANDLE file) {
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return gained_since(file);
}

// Started directly, never through cmd; only the three standard handles are inherited.
program_run run_line(const std::string& utf8_line, const std::filesystem::path* folder,
                     const error_watch* watch) {
    program_run run;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    std::wstring output_path;
    std::wstring errors_path;
    handle_guard output(scratch_file(&inheritable, output_path));
    handle_guard errors(scratch_file(&inheritable, errors_path));
    handle_guard null(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inheritable, OPEN_EXISTING, 0, nullptr));
    if (output.get() == INVALID_HANDLE_VALUE || errors.get() == INVALID_HANDLE_VALUE ||
        null.get() == INVALID_HANDLE_VALUE) {
        run.start_error = "error " + std::to_string(::GetLastError());
        return run;
    }
    // The first call is expected to fail: it only reports the size needed for one attribute.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string storage(size, '\0');
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    ::InitializeProcThreadAttributeList(attributes, 1, 0, &size);
    // The list keeps a pointer to this array, which must therefore live until the list is deleted.
    HANDLE inherited[] = {null.get(), output.get(), errors.get()};
    ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                sizeof inherited, nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = null.get();
    startup.StartupInfo.hStdOutput = output.get();
    startup.StartupInfo.hStdError = errors.get();
    startup.lpAttributeList = attributes;
    // Held in a writable string because CreateProcessW may change the command line it is given.
    std::wstring line = platform::widen(utf8_line, CP_UTF8);
    const std::wstring working = folder != nullptr ? folder->wstring() : std::wstring();
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                          EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr,
                                          folder != nullptr ? working.c_str() : nullptr,
                                          &startup.StartupInfo, &process);
    // Taken before a later call can overwrite it.
    const DWORD start_error = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (started == 0) {
        run.missing = start_error == ERROR_FILE_NOT_FOUND || start_error == ERROR_PATH_NOT_FOUND;
        run.start_error = "error " + std::to_string(start_error);
        return run;
    }
    ::CloseHandle(process.hThread);
    if (watch != nullptr) {
        wait_watched(process.hProcess, errors_path, *watch, run.given_up);
    } else {
        ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    // A crash code such as 0xC0000005 becomes negative, here -1073741819.
    run.exit_status = static_cast<int>(status);
    run.output = read_all(output.get());
    run.errors = read_all(errors.get());
    return run;
}

} // namespace

program_run run_program(const std::string& program, const std::vector<std::string>& args) {
    return run_line(command_line(program, args), nullptr, nullptr);
}

program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const error_watch& watch) {
    return run_line(command_line(program, args), nullptr, &watch);
}

program_run run_command_in(const jobs::command& command, const std::filesystem::path& folder) {
    // A command here is one finished line, run as it stands without further quoting; with none or
    // several the result is error 87 and missing stays false.
    if (command.args.size() != 1) {
        program_run run;
        run.start_error = "error " + std::to_string(ERROR_INVALID_PARAMETER);
        return run;
    }
    return run_line(command.args.front(), &folder, nullptr);
}

} // namespace telmaris::runner
