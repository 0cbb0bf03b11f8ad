#include "platform/file_ops.h"
#include "platform/process.h"
#include "platform/profile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace telmaris::platform {
namespace {

// The runner finds its job's description here, held open and locked.
constexpr int description_fd = 3;
constexpr std::size_t child_stack_size = 64 * 1024;

// Everything the children touch is built before they are started: they run in the program's
// memory, which may have threads, so only async-signal-safe calls may run in them.
struct prepared_start {
    std::string runner;
    std::vector<std::string> args;
    std::vector<char*> argv;
    int description = -1;
    // Written by the runner's child should the runner itself not start.
    std::string failure_text;
    std::string failure_temporary;
    std::string failure_path;
    std::string description_path;
    // Set by the runner's child, which shares our memory, when its program could not be loaded.
    int exec_error = 0;
    struct sigaction default_action {};
    sigset_t no_signals{};
    int highest_fd = 0;
    // A stack for each child, which would otherwise run on ours.
    std::vector<char> first_stack = std::vector<char>(child_stack_size);
    std::vector<char> runner_stack = std::vector<char>(child_stack_size);
};

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Stdio to /dev/null, the description at description_fd, nothing else inherited.
void detach_descriptors(const prepared_start& p) {
    const int moved = ::fcntl(p.description, F_DUPFD_CLOEXEC, description_fd + 1);
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        for (int fd = 0; fd <= 2; ++fd) {
            ::dup2(null_fd, fd);
        }
    }
    ::dup2(moved, description_fd);
    if (::close_range(description_fd + 1, ~0U, 0) != 0) {
        for (int fd = description_fd + 1; fd < p.highest_fd; ++fd) {
            ::close(fd);
        }
    }
}

// Runs in the runner's own process, before its program is loaded: async-signal-safe calls only.
int exec_runner(void* start) {
    prepared_start& p = *static_cast<prepared_start*>(start);
    detach_descriptors(p);
    ::execve(p.runner.c_str(), p.argv.data(), environ);
    p.exec_error = errno;
    // A deletion has no outcome: its description stays to be started again at the next start.
    if (!p.failure_path.empty()) {
        const int file = ::open(p.failure_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (file >= 0) {
            write_all(file, p.failure_text);
            ::close(file);
            ::rename(p.failure_temporary.c_str(), p.failure_path.c_str());
        }
        ::unlink(p.description_path.c_str());
    }
    ::_exit(127);
}

// The child's stack grows down from the end of its block.
void* stack_top(std::vector<char>& stack) {
    return stack.data() + stack.size();
}

// A child in our memory, and we wait until it has loaded a program or ended: no page of ours is
// copied or marked copy-on-write, which with a large program costs more than the job's start.
pid_t start_child(int (*work)(void*), std::vector<char>& stack, prepared_start& p) {
    return ::clone(work, stack_top(stack), CLONE_VM | CLONE_VFORK | SIGCHLD, &p);
}

// The first child: a new session and signals as a fresh process has them, then the runner
// started so that it is nobody's child but init's and leaves no zombie behind.
int start_runner(void* start) {
    prepared_start& p = *static_cast<prepared_start*>(start);
    ::setsid();
    for (int sig = 1; sig < NSIG; ++sig) {
        ::sigaction(sig, &p.default_action, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &p.no_signals, nullptr);
    const pid_t runner = start_child(exec_runner, p.runner_stack, p);
    ::_exit(runner < 0 ? 1 : 0);
}

prepared_start prepare(const detached_start& start, int description) {
    prepared_start p;
    p.runner = start.program.string();
    p.args = {p.runner, start.folder.string(), start.name};
    for (std::string& arg : p.args) {
        p.argv.push_back(arg.data());
    }
    p.argv.push_back(nullptr);
    p.description = description;
    p.default_action.sa_handler = SIG_DFL;
    sigemptyset(&p.no_signals);
    rlimit limit{};
    const rlim_t cap = 65536;
    p.highest_fd = static_cast<int>(
        ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < cap ? limit.rlim_cur : cap);
    return p;
}

// Should the program itself not start, its child writes the failure in its place.
void prepare_failure(prepared_start& p, const detached_start& start) {
    p.failure_text = start.failure_text;
    p.failure_path = start.result_path.string();
    p.failure_temporary = p.failure_path + ".exec";
    p.description_path = start.description_path.string();
}

// Starts the runner in its own session; an error text when there was no process to be had.
std::optional<std::string> launch(prepared_start& p) {
    // No handler of ours may run in a child that shares our memory.
    sigset_t all{};
    sigset_t before{};
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t first = start_child(start_runner, p.first_stack, p);
    const int start_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (first < 0) {
        return std::strerror(start_error);
    }
    // The first child ends as soon as its runner has loaded its program.
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "no process to be had";
    }
    if (p.exec_error != 0) {
        return std::strerror(p.exec_error);
    }
    return std::nullopt;
}

} // namespace

platform_profile native_profile() {
    return platform_profile::posix;
}

std::filesystem::path job_runner_path() {
    return program_folder() / "job_runner";
}

std::optional<std::string> unrunnable(const std::filesystem::path& program) {
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) {
        return program_missing;
    }
    if (!S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) {
        return program_not_executable;
    }
    return std::nullopt;
}

std::optional<std::string> start_detached(const detached_start& start,
                                          const held_description& description) {
    prepared_start p = prepare(start, static_cast<int>(description.native()));
    if (!start.result_path.empty()) {
        prepare_failure(p, start);
    }
    if (const std::optional<std::string> why = launch(p)) {
        if (!start.result_path.empty()) {
            ::unlink(p.description_path.c_str());
        }
        return "could not be started: " + *why;
    }
    return std::nullopt;
}

} // namespace telmaris::platform
