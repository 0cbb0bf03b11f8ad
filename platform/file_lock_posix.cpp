#include "file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace telmaris::platform {

lock_attempt file_lock::acquire(const std::filesystem::path& lock_file,
                                std::chrono::milliseconds timeout) {
    // O_CLOEXEC matters: the lock belongs to the open file, and a started program inheriting it
    // would keep the lock held.
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {lock_attempt::outcome::no_lock_file, nullptr};
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close can change errno. An interrupted call is retried like a held lock.
        const bool held_elsewhere = errno == EWOULDBLOCK || errno == EINTR;
        if (!held_elsewhere || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return {held_elsewhere ? lock_attempt::outcome::busy
                                   : lock_attempt::outcome::no_lock_file,
                    nullptr};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {lock_attempt::outcome::held, std::unique_ptr<file_lock>(new file_lock(fd))};
}

bool file_lock::held_elsewhere(const std::filesystem::path& lock_file) {
    const int fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

file_lock::~file_lock() {
    ::close(static_cast<int>(handle_));
}

} // namespace telmaris::platform
