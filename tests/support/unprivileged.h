#pragma once

#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telmaris::test {

/// The user whose files cannot all be read: this one, or nobody when this one is root (as the
/// tests are in CI), for whom a chmod 000 file is as readable as any.
struct unprivileged_user {
    uid_t uid;
    gid_t gid;
};

/// Nothing when this process is root and there is no user nobody to become.
inline std::optional<unprivileged_user> unprivileged() {
    if (::geteuid() != 0) {
        return unprivileged_user{::geteuid(), ::getegid()};
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        return std::nullopt;
    }
    return unprivileged_user{nobody->pw_uid, nobody->pw_gid};
}

/// Gives `root` and everything in it to `user`, links as links.
inline void give_to(const std::filesystem::path& root, unprivileged_user user) {
    if (::geteuid() != 0) {
        return;
    }
    ::lchown(root.c_str(), user.uid, user.gid);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        ::lchown(entry.path().c_str(), user.uid, user.gid);
    }
}

/// Runs `work` in a child process as `user` and returns its result; -1 when the child could not
/// become that user or did not end by itself.
inline int run_as(unprivileged_user user, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool became =
            ::geteuid() != 0 ||
            (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0);
        ::_exit(became ? work() : 255);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace telmaris::test
