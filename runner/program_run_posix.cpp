#include "runner/program_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace telmaris::runner {
namespace {

std::string read_all(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    return text;
}

using std::chrono::steady_clock;
using namespace std::chrono_literals;

// What `fd` gained past `offset`, read at its own offset so that the child's, which it shares,
// is left where the child's writes put it.
std::string gained_since(int fd, off_t& offset) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::pread(fd, buffer, sizeof buffer, offset)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            offset += n;
        }
    }
    return text;
}

// The child's status once it has ended, waited for no longer than `within`; nothing before.
// The first looks come soon, so that a short step is not kept waiting.
std::optional<int> ended_within(pid_t pid, steady_clock::duration within) {
    const auto deadline = steady_clock::now() + within;
    std::chrono::milliseconds pause = 1ms;
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) {
            return status;
        }
        if (steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, std::chrono::milliseconds(50));
    }
}

int status_of(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The child waited for while `watch` is told, once a second, what its error file gained; one it
// gives up is asked to end, and killed when it has not within a few seconds.
int watched_status(pid_t pid, int errors_fd, const error_watch& watch, bool& given_up) {
    off_t offset = 0;
    for (;;) {
        if (const std::optional<int> status = ended_within(pid, 1s)) {
            return *status;
        }
        if (watch(gained_since(errors_fd, offset))) {
            given_up = true;
            ::kill(pid, SIGTERM);
            if (const std::optional<int> status = ended_within(pid, 5s)) {
                return *status;
            }
            ::kill(pid, SIGKILL);
            return status_of(pid);
        }
    }
}

// The output goes to unnamed files rather than pipes: nothing has to be read while it runs.
program_run run_argv(std::vector<std::string> args, const std::filesystem::path* folder,
                     const error_watch* watch) {
    program_run run;
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::FILE* output = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    int status_pipe[2];
    if (output == nullptr || errors == nullptr || ::pipe2(status_pipe, O_CLOEXEC) != 0) {
        run.start_error = std::strerror(errno);
        if (output != nullptr) {
            std::fclose(output);
        }
        if (errors != nullptr) {
            std::fclose(errors);
        }
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(null_fd, 0);
        ::dup2(::fileno(output), 1);
        ::dup2(::fileno(errors), 2);
        if (folder == nullptr || ::chdir(folder->c_str()) == 0) {
            ::execvp(argv.front(), argv.data());
        }
        const int error = errno;
        while (::write(status_pipe[1], &error, sizeof error) < 0 && errno == EINTR) {
        }
        ::_exit(127);
    }
    ::close(status_pipe[1]);
    int exec_error = 0;
    ssize_t n = 0;
    if (pid > 0) {
        do {
            n = ::read(status_pipe[0], &exec_error, sizeof exec_error);
        } while (n < 0 && errno == EINTR);
        const int status = watch != nullptr && n == 0
                               ? watched_status(pid, ::fileno(errors), *watch, run.given_up)
                               : status_of(pid);
        run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        exec_error = errno;
        n = sizeof exec_error;
    }
    ::close(status_pipe[0]);
    if (n > 0) {
        run.missing = exec_error == ENOENT;
        run.start_error = std::strerror(exec_error);
    } else {
        run.output = read_all(output);
        run.errors = read_all(errors);
    }
    std::fclose(output);
    std::fclose(errors);
    return run;
}

} // namespace

program_run run_program(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_argv(std::move(argv), nullptr, nullptr);
}

program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const error_watch& watch) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_argv(std::move(argv), nullptr, &watch);
}

program_run run_command_in(const jobs::command& command, const std::filesystem::path& folder) {
    if (command.args.empty()) {
        program_run run;
        run.missing = true;
        run.start_error = std::strerror(ENOENT);
        return run;
    }
    return run_argv(command.args, &folder, nullptr);
}

} // namespace telmaris::runner
