#include "platform/descriptor_posix.h"
#include "platform/program_run.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telmaris::platform {
namespace {

using clock = std::chrono::steady_clock;

// The environment the program gets: ours, its messages' locale fixed when asked.
std::vector<std::string> environment(bool fixed_locale) {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        if (!fixed_locale || (!text.starts_with("LC_ALL=") && !text.starts_with("LANGUAGE="))) {
            kept.emplace_back(text);
        }
    }
    if (fixed_locale) {
        kept.emplace_back("LC_ALL=C.UTF-8");
    }
    return kept;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

// Both ends of a pipe, closed when it goes.
struct pipe_ends {
    int read = -1;
    int write = -1;
    pipe_ends() = default;
    pipe_ends(const pipe_ends&) = delete;
    pipe_ends& operator=(const pipe_ends&) = delete;
    ~pipe_ends() {
        close_write();
        if (read >= 0) {
            ::close(read);
        }
    }
    bool make() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        read = fds[0];
        write = fds[1];
        ::fcntl(read, F_SETFL, ::fcntl(read, F_GETFL) | O_NONBLOCK);
        return true;
    }
    void close_write() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

// The spawn's settings: its own process group, so that a stop ends whatever it started too, and
// signals as a fresh process has them, whatever thread of ours starts it.
struct spawn_settings {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    spawn_settings() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
        sigset_t none;
        sigset_t all;
        ::sigemptyset(&none);
        ::sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                    POSIX_SPAWN_SETSIGDEF);
    }
    spawn_settings(const spawn_settings&) = delete;
    spawn_settings& operator=(const spawn_settings&) = delete;
    ~spawn_settings() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
};

int status_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads what `fd` holds now into `watch`: false once it is closed at the other end.
bool take(int fd, bool errors, program_watch& watch, bool& wrote) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            return true;
        }
        if (n <= 0) {
            return false;
        }
        wrote = true;
        const std::string_view gained(buffer, static_cast<std::size_t>(n));
        if (errors) {
            watch.errors(gained);
        } else {
            watch.output(gained);
        }
        if (static_cast<std::size_t>(n) < sizeof buffer) {
            return true;
        }
    }
}

// Learns of the child's end from a descriptor that becomes readable at it; without one (a kernel
// before pidfd) the wait is cut short every few milliseconds to look.
class child_end {
public:
    explicit child_end(pid_t pid)
        : pid_(pid), pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    int descriptor() const { return pidfd_.get(); }
    std::optional<int> status() {
        int status = 0;
        pid_t ended = 0;
        do {
            ended = ::waitpid(pid_, &status, WNOHANG);
        } while (ended < 0 && errno == EINTR);
        if (ended == 0) {
            return std::nullopt;
        }
        return ended == pid_ ? status_code(status) : 127;
    }

private:
    pid_t pid_;
    fd_guard pidfd_;
};

program_end watch_until_end(pid_t pid, const pipe_ends& output, const pipe_ends& errors,
                            program_watch& watch) {
    program_end end;
    child_end child(pid);
    constexpr std::chrono::milliseconds fallback{5};
    std::optional<clock::time_point> stop_sent;
    bool killed = false;
    clock::time_point last_told = clock::now();
    pollfd fds[3] = {
        {child.descriptor(), POLLIN, 0}, {output.read, POLLIN, 0}, {errors.read, POLLIN, 0}};
    const auto take_pipes = [&](bool& wrote) {
        for (std::size_t i = 1; i < 3; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0 && !take(fds[i].fd, i == 2, watch, wrote)) {
                fds[i].fd = -1;
            }
        }
    };
    for (;;) {
        auto timeout = watch.quiet;
        if (stop_sent && !killed) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*stop_sent + stop_grace -
                                                                           clock::now());
            if (left.count() <= 0) {
                ::kill(-pid, SIGKILL);
                killed = true;
            } else {
                timeout = std::min(timeout, left);
            }
        }
        if (child.descriptor() < 0) {
            timeout = std::min(timeout, fallback);
        }
        const int ready = ::poll(fds, 3, static_cast<int>(timeout.count()));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        bool wrote = false;
        take_pipes(wrote);
        if (fds[0].fd < 0 || fds[0].revents != 0) {
            if (const std::optional<int> status = child.status()) {
                // What it wrote just before its end is in the pipes still.
                for (pollfd& fd : fds) {
                    fd.revents = POLLIN;
                }
                take_pipes(wrote);
                end.exit_status = *status;
                return end;
            }
        }
        const clock::time_point now = clock::now();
        if (end.stopped || (!wrote && now - last_told < watch.quiet)) {
            continue;
        }
        last_told = now;
        if (watch.stop(wrote)) {
            end.stopped = true;
            stop_sent = now;
            ::kill(-pid, SIGTERM);
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.exit_status = status_code(status);
    return end;
}

} // namespace

program_end run_program(const program_start& start, program_watch& watch) {
    program_end end;
    if (start.args.empty() || start.args.front().empty()) {
        end.start_error = ENOENT;
        end.missing = true;
        return end;
    }
    pipe_ends output;
    pipe_ends errors;
    if ((start.read_output && !output.make()) || !errors.make()) {
        end.start_error = errno;
        return end;
    }
    spawn_settings spawn;
    ::posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    if (start.read_output) {
        ::posix_spawn_file_actions_adddup2(&spawn.actions, output.write, 1);
    } else {
        ::posix_spawn_file_actions_addopen(&spawn.actions, 1, "/dev/null", O_WRONLY, 0);
    }
    ::posix_spawn_file_actions_adddup2(&spawn.actions, errors.write, 2);
    if (start.folder_descriptor >= 0) {
        ::posix_spawn_file_actions_addfchdir_np(&spawn.actions, start.folder_descriptor);
    } else if (!start.folder.empty()) {
        ::posix_spawn_file_actions_addchdir_np(&spawn.actions, start.folder.c_str());
    }
    std::vector<std::string> args = start.args;
    std::vector<std::string> env = environment(start.fixed_locale);
    const std::vector<char*> argv = pointers(args);
    const std::vector<char*> envp = pointers(env);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv.front(), &spawn.actions, &spawn.attributes,
                                     argv.data(), envp.data());
    output.close_write();
    errors.close_write();
    if (error != 0) {
        end.start_error = error;
        end.missing = error == ENOENT;
        return end;
    }
    watch.started(static_cast<std::uintptr_t>(pid));
    return watch_until_end(pid, output, errors, watch);
}

void with_signals_blocked(const std::function<void()>& start) {
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    start();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

std::vector<std::string> program_args(const std::string& program,
                                      const std::vector<std::string>& args) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

std::string start_error_text(int error) {
    return std::strerror(error);
}

} // namespace telmaris::platform
