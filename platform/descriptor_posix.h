#pragma once

#include <string>
#include <utility>
#include <vector>

// Open descriptors, and the names in an opened folder (posix only).
namespace telmaris::platform {

/// Closes the descriptor it holds when it goes; -1 holds none.
class fd_guard {
public:
    explicit fd_guard(int fd = -1) : fd_(fd) {}
    fd_guard(const fd_guard&) = delete;
    fd_guard& operator=(const fd_guard&) = delete;
    ~fd_guard();
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

/// The names in the open folder `folder_fd`, without "." and ".."; none when it cannot be read.
std::vector<std::string> names_in(int folder_fd);

} // namespace telmaris::platform
