/*
 * Runs a program from one ready command line and hands what it writes to a `program_watch` as it
 * comes. Each pipe has a reader that keeps at most one overlapped read in flight, so a single wait
 * covers the program's end and its open pipes. The order matters: pipes first, then the suspended
 * process, its job, the resume, and then the loop of start, wait and take. The loop ends when the
 * program does or when the watch asks for a stop, and both ways drain the pipes before the exit
 * status is read.
 */
#include "platform/handle_guard_win.h"
#include "platform/inherited_handles_win.h"
#include "platform/program_run.h"
#include "platform/wide_text_win.h"

#include <atomic>
#include <chrono>
#include <string>
#include <windows.h>

namespace telmaris::platform {
namespace {

constexpr DWORD pipe_size = 65536;

// One pipe the program writes into, read overlapped so that its end and the program's can be
// waited for together.
class pipe_reader {
public:
    pipe_reader() = default;
    // Not copied: it owns its handles, and a read in flight points at this object's own `buffer_`
    // and `overlapped_`.
    pipe_reader(const pipe_reader&) = delete;
    pipe_reader& operator=(const pipe_reader&) = delete;
    ~pipe_reader() {
        // Cancelling only asks for the end of the read. The waiting call after it makes sure the
        // system no longer writes into members about to be destroyed.
        if (pending_) {
            ::CancelIoEx(read_, &overlapped_);
            DWORD n = 0;
            ::GetOverlappedResult(read_, &overlapped_, &n, TRUE);
        }
        close_write();
        for (const HANDLE handle : {read_, event_}) {
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
                ::CloseHandle(handle);
            }
        }
    }

    // A named pipe: an anonymous one cannot be read overlapped.
    bool make(SECURITY_ATTRIBUTES* inheritable) {
        // Process id, counter and tick count make the name differ for each pipe, as in
        // `telmaris-4120-0-981234` and then `telmaris-4120-1-981234`. Should the name exist all
        // the same, FILE_FLAG_FIRST_PIPE_INSTANCE makes the creation fail instead of joining that
        // pipe.
        static std::atomic<unsigned> made{0};
        const std::wstring name =
            L"\\\\.\\pipe\\telmaris-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(made++) + L"-" + std::to_wstring(::GetTickCount64());
        read_ = ::CreateNamedPipeW(
            name.c_str(),
            PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, pipe_size, 0, nullptr);
        // Manual reset: once a read is done the event stays set through any number of waits, until
        // `start` resets it.
        event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (read_ == INVALID_HANDLE_VALUE || event_ == nullptr) {
            return false;
        }
        // Only this write end gets the inheritable attributes; the read end stays with this
        // process. On failure the destructor closes whatever was made.
        write = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, inheritable, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        overlapped_.hEvent = event_;
        return write != INVALID_HANDLE_VALUE;
    }

    bool open() const { return open_; }
    HANDLE event() const { return event_; }

    // Ours closed once the program holds its own, so that its end closes the pipe.
    void close_write() {
        if (write != INVALID_HANDLE_VALUE) {
            ::CloseHandle(write);
            write = INVALID_HANDLE_VALUE;
        }
    }

    // Starts the next read; false once the pipe is closed at the other end.
    void start() {
        // One read at a time, so the loop can call this every round while an earlier read still
        // waits.
        if (!open_ || pending_) {
            return;
        }
        ::ResetEvent(event_);
        // A read that finishes at once counts as pending too: its event is set, and `take`
        // collects it like any other.
        if (::ReadFile(read_, buffer_, sizeof buffer_, nullptr, &overlapped_) != 0 ||
            ::GetLastError() == ERROR_IO_PENDING) {
            pending_ = true;
        } else {
            open_ = false;
        }
    }

    // What the read started brought, when it is done: `wait` waits for it.
    std::string_view take(bool wait) {
        if (!pending_) {
            return {};
        }
        DWORD n = 0;
        // A read not done yet stays pending and gives nothing. Any other failure, such as the
        // writer having closed, marks the pipe closed for good.
        if (::GetOverlappedResult(read_, &overlapped_, &n, wait ? TRUE : FALSE) == 0) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) {
                return {};
            }
            pending_ = false;
            open_ = false;
            return {};
        }
        pending_ = false;
        // The view points into `buffer_`, so it holds only until the next `start`.
        return {buffer_, n};
    }

    // Whatever is waiting in the pipe now, taken with no waiting for more.
    bool has_waiting() const {
        DWORD waiting = 0;
        return ::PeekNamedPipe(read_, nullptr, 0, nullptr, &waiting, nullptr) != 0 && waiting > 0;
    }

    HANDLE write = INVALID_HANDLE_VALUE;

private:
    HANDLE read_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    OVERLAPPED overlapped_{};
    char buffer_[16384];
    bool pending_ = false;
    bool open_ = true;
};

void tell(program_watch& watch, bool errors, std::string_view gained, bool& wrote) {
    if (gained.empty()) {
        return;
    }
    // Set only for real text, so a wake that brought nothing does not count as output.
    wrote = true;
    if (errors) {
        watch.errors(gained);
    } else {
        watch.output(gained);
    }
}

// After the program's end, what it left in the pipes; a pipe still held by something it started
// is read only as far as it holds now.
void drain(pipe_reader* readers[2], program_watch& watch) {
    bool wrote = false;
    for (int i = 0; i < 2; ++i) {
        pipe_reader* reader = readers[i];
        if (reader == nullptr) {
            continue;
        }
        for (;;) {
            // The event may still be set from a read already taken. Then `take` gives nothing, and
            // `start` begins the read that finds what is left.
            const bool done = ::WaitForSingleObject(reader->event(), 0) == WAIT_OBJECT_0;
            if (!done && !reader->has_waiting()) {
                break;
            }
            tell(watch, i == 1, reader->take(true), wrote);
            if (!reader->open()) {
                break;
            }
            reader->start();
        }
    }
}

} // namespace

// Started directly, never through cmd, which would expand %NAME% even inside quotes; suspended
// and put in a job object first, so that a stop ends whatever it starts. Only the three standard
// handles are inherited.
program_end run_program(const program_start& start, program_watch& watch) {
    program_end end;
    // `program_args` joins the program and its arguments into one command line, so exactly one
    // element is expected.
    if (start.args.size() != 1) {
        end.start_error = ERROR_INVALID_PARAMETER;
        return end;
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    pipe_reader output;
    pipe_reader errors;
    // When output is not read, its pipe is not made: `write` stays INVALID_HANDLE_VALUE, and
    // `close_write` does nothing for it.
    if ((start.read_output && !output.make(&inheritable)) || !errors.make(&inheritable)) {
        end.start_error = static_cast<int>(::GetLastError());
        return end;
    }
    handle_guard null(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                    0, nullptr));
    const HANDLE output_end = start.read_output ? output.write : null.get();
    // A handle may be listed once only: without output read, nothing stands for it twice.
    HANDLE inherited[] = {null.get(), errors.write, output_end};
    const inherited_handles only(inherited, start.read_output ? 3 : 2);
    STARTUPINFOEXW startup{};
    // The size of the extended structure, which goes with EXTENDED_STARTUPINFO_PRESENT; the
    // attribute list lies past the plain STARTUPINFOW.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow =
        static_cast<WORD>(start.window == program_window::minimized ? SW_SHOWMINIMIZED : SW_HIDE);
    startup.StartupInfo.hStdInput = null.get();
    startup.StartupInfo.hStdOutput = output_end;
    startup.StartupInfo.hStdError = errors.write;
    startup.lpAttributeList = only.get();
    // Kept in a string of its own because CreateProcessW may write into the command line it is
    // given.
    std::wstring line = widen(start.args.front(), CP_UTF8);
    const std::wstring folder = start.folder.wstring();
    const DWORD console =
        start.window == program_window::none ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE;
    // No limits are set on the job, so closing its handle ends nothing; only the
    // TerminateJobObject below does.
    const handle_guard tree(::CreateJobObjectW(nullptr, nullptr));
    PROCESS_INFORMATION process{};
    const BOOL started =
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                         EXTENDED_STARTUPINFO_PRESENT | console | CREATE_SUSPENDED, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &process);
    // Read before the pipe ends are closed, since those calls may change the last error.
    const DWORD start_error = ::GetLastError();
    output.close_write();
    errors.close_write();
    if (started == 0) {
        end.start_error = static_cast<int>(start_error);
        end.missing = start_error == ERROR_FILE_NOT_FOUND || start_error == ERROR_PATH_NOT_FOUND;
        return end;
    }
    // A failure here does not keep the program from running; a stop then ends only the program
    // itself, not what it started.
    const bool in_tree =
        tree.valid() && ::AssignProcessToJobObject(tree.get(), process.hProcess) != 0;
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    const handle_guard program(process.hProcess);
    // The handle still belongs to `program`, which closes it when this function returns.
    watch.started(reinterpret_cast<std::uintptr_t>(program.get()));

    pipe_reader* readers[2] = {start.read_output ? &output : nullptr, &errors};
    using clock = std::chrono::steady_clock;
    clock::time_point last_told = clock::now();
    for (;;) {
        // The program stands first, so its end wins when several handles are set at once. Readers
        // follow from index 1: with output not read, `errors` is at 1 and `count` is 2.
        HANDLE waited[3] = {program.get()};
        pipe_reader* waited_reader[3] = {nullptr};
        DWORD count = 1;
        for (pipe_reader* reader : readers) {
            if (reader != nullptr) {
                reader->start();
                // A closed reader is left out, as its event can stay set and would wake the loop
                // again and again.
                if (reader->open()) {
                    waited_reader[count] = reader;
                    waited[count++] = reader->event();
                }
            }
        }
        const DWORD woken =
            ::WaitForMultipleObjects(count, waited, FALSE, static_cast<DWORD>(watch.quiet.count()));
        if (woken == WAIT_OBJECT_0) {
            drain(readers, watch);
            break;
        }
        bool wrote = false;
        // A timeout falls outside this range and leaves `wrote` false.
        if (woken > WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + count) {
            pipe_reader* reader = waited_reader[woken - WAIT_OBJECT_0];
            tell(watch, reader == &errors, reader->take(false), wrote);
        }
        const clock::time_point now = clock::now();
        // The watch is asked after any text, or once `quiet` has passed since it was last asked.
        // With a `quiet` of 200 ms, a wake without text 50 ms after the last asking just waits
        // again.
        if (!wrote && now - last_told < watch.quiet) {
            continue;
        }
        last_told = now;
        if (watch.stop(wrote)) {
            end.stopped = true;
            // Termination is only begun by these calls, so the wait after them lets the program be
            // gone before its pipes are drained and its status read.
            if (!in_tree || ::TerminateJobObject(tree.get(), ERROR_CANCELLED) == 0) {
                ::TerminateProcess(program.get(), ERROR_CANCELLED);
            }
            ::WaitForSingleObject(program.get(), INFINITE);
            drain(readers, watch);
            break;
        }
    }
    DWORD status = 0;
    ::GetExitCodeProcess(program.get(), &status);
    // Large codes turn negative: 0xC0000005 becomes -1073741819.
    end.exit_status = static_cast<int>(status);
    return end;
}

// Runs `start` on the calling thread with nothing blocked around it.
void with_signals_blocked(const std::function<void()>& start) {
    start();
}

std::vector<std::string> program_args(const std::string& program,
                                      const std::vector<std::string>& args) {
    return {command_line(program, args)};
}

std::string start_error_text(int error) {
    return "error " + std::to_string(error);
}

} // namespace telmaris::platform
