#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace telmaris::platform {
namespace {

// The one byte the job runner sends back when the job has ended.
constexpr char report_succeeded = 's';
constexpr char report_not_started = 'n';
constexpr char report_exited_nonzero = 'x';

// The runner keeps its report pipe here; every other inherited descriptor is closed.
constexpr int report_fd = 3;

// Everything the runner touches is built before the fork: after it only async-signal-safe calls
// may run, so the child neither allocates nor looks anything up.
struct prepared_command {
    std::string program; ///< the file to execute; empty when it was not found
    std::vector<std::string> args;
    std::vector<char*> argv;
};

struct prepared_job {
    std::vector<prepared_command> commands;
    struct sigaction default_action {};
    struct sigaction ignore_action {};
    sigset_t no_signals{};
    int highest_fd = 0;
};

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// As execvp would search, but here in the parent, where looking things up is safe.
std::string find_program(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return name;
    }
    const char* path_variable = std::getenv("PATH");
    std::string_view dirs =
        path_variable != nullptr ? path_variable : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
        candidate += '/';
        candidate += name;
        if (is_executable_file(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        dirs.remove_prefix(colon + 1);
    }
}

prepared_job prepare(std::vector<command> commands) {
    prepared_job job;
    job.commands.reserve(commands.size());
    for (command& c : commands) {
        prepared_command& p = job.commands.emplace_back();
        p.args = std::move(c.args);
        if (!p.args.empty()) {
            p.program = find_program(p.args.front());
        }
        for (std::string& arg : p.args) {
            p.argv.push_back(arg.data());
        }
        p.argv.push_back(nullptr);
    }
    job.default_action.sa_handler = SIG_DFL;
    job.ignore_action.sa_handler = SIG_IGN;
    sigemptyset(&job.no_signals);
    rlimit limit{};
    const rlim_t cap = 65536;
    job.highest_fd = static_cast<int>(
        ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < cap ? limit.rlim_cur : cap);
    return job;
}

void write_byte(int fd, char byte) {
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// Stdio to /dev/null, the report pipe at report_fd, nothing else inherited.
void detach_descriptors(const prepared_job& job, int report) {
    const int moved = ::fcntl(report, F_DUPFD_CLOEXEC, report_fd);
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        for (int fd = 0; fd <= 2; ++fd) {
            ::dup2(null_fd, fd);
        }
        if (null_fd > 2) {
            ::close(null_fd);
        }
    }
    if (moved != report_fd) {
        ::dup3(moved, report_fd, O_CLOEXEC);
    }
    if (::close_range(report_fd + 1, ~0U, 0) != 0) {
        for (int fd = report_fd + 1; fd < job.highest_fd; ++fd) {
            ::close(fd);
        }
    }
}

// Runs in a forked child: async-signal-safe calls only.
[[noreturn]] void exec_command(const prepared_job& job, const prepared_command& c, int status_fd) {
    ::sigaction(SIGPIPE, &job.default_action, nullptr);
    ::execve(c.program.c_str(), c.argv.data(), environ);
    const int error = errno;
    while (::write(status_fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Starts one command and waits for it; nothing when it could not be started.
std::optional<int> run_one(const prepared_job& job, const prepared_command& c) {
    if (c.program.empty()) {
        return std::nullopt;
    }
    int status_pipe[2];
    if (::pipe2(status_pipe, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t pid = ::_Fork();
    if (pid == 0) {
        ::close(status_pipe[0]);
        exec_command(job, c, status_pipe[1]);
    }
    ::close(status_pipe[1]);
    if (pid < 0) {
        ::close(status_pipe[0]);
        return std::nullopt;
    }
    // The write end closes on a successful exec, so an empty read means the command started.
    int exec_error = 0;
    ssize_t n = 0;
    do {
        n = ::read(status_pipe[0], &exec_error, sizeof exec_error);
    } while (n < 0 && errno == EINTR);
    ::close(status_pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n != 0) {
        return std::nullopt;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

[[noreturn]] void run_job(const prepared_job& job) {
    char outcome = report_succeeded;
    for (const prepared_command& c : job.commands) {
        const std::optional<int> exit_code = run_one(job, c);
        if (!exit_code) {
            outcome = report_not_started;
            break;
        }
        outcome = *exit_code == 0 ? report_succeeded : report_exited_nonzero;
    }
    write_byte(report_fd, outcome);
    ::_exit(0);
}

// The first child: a new session, signals as a fresh process has them, then the runner forked
// off so that it is nobody's child but init's and leaves no zombie behind.
[[noreturn]] void start_runner(const prepared_job& job, int report) {
    ::setsid();
    for (int sig = 1; sig < NSIG; ++sig) {
        ::sigaction(sig, &job.default_action, nullptr);
    }
    // A parent gone before the report must not kill the runner.
    ::sigaction(SIGPIPE, &job.ignore_action, nullptr);
    ::sigprocmask(SIG_SETMASK, &job.no_signals, nullptr);
    const pid_t runner = ::_Fork();
    if (runner == 0) {
        detach_descriptors(job, report);
        run_job(job);
    }
    if (runner < 0) {
        write_byte(report, report_not_started);
    }
    ::_exit(0);
}

class posix_job final : public job {
public:
    explicit posix_job(int report) : report_(report) {}
    explicit posix_job(job_state ended) : state_(ended) {}
    posix_job(const posix_job&) = delete;
    posix_job& operator=(const posix_job&) = delete;
    ~posix_job() override { close_report(); }

    job_state poll() override {
        if (state_ != job_state::running) {
            return state_;
        }
        char byte = 0;
        const ssize_t n = ::read(report_, &byte, 1);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return state_;
        }
        // The runner gone without a word counts as a job that did not run.
        state_ = n == 1 && byte == report_succeeded        ? job_state::succeeded
                 : n == 1 && byte == report_exited_nonzero ? job_state::exited_nonzero
                                                           : job_state::not_started;
        close_report();
        return state_;
    }

private:
    void close_report() {
        if (report_ >= 0) {
            ::close(report_);
            report_ = -1;
        }
    }

    int report_ = -1;
    job_state state_ = job_state::running;
};

} // namespace

platform_profile native_profile() {
    return platform_profile::posix;
}

std::unique_ptr<job> system_job_starter::start(std::vector<command> commands) {
    if (commands.empty()) {
        return std::make_unique<posix_job>(job_state::succeeded);
    }
    const prepared_job job = prepare(std::move(commands));
    int report[2];
    if (::pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0) {
        return std::make_unique<posix_job>(job_state::not_started);
    }
    // Only the parent's end reads without blocking; the runner writes one byte.
    ::fcntl(report[1], F_SETFL, 0);
    const pid_t first = ::fork();
    if (first == 0) {
        ::close(report[0]);
        start_runner(job, report[1]);
    }
    ::close(report[1]);
    if (first < 0) {
        ::close(report[0]);
        return std::make_unique<posix_job>(job_state::not_started);
    }
    // The first child ends as soon as it has forked the runner.
    while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::make_unique<posix_job>(report[0]);
}

} // namespace telmaris::platform
