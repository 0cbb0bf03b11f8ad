#include "append_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telmaris::platform {
namespace {

int open_for_append(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

// The writer that holds the file's own lock and still finds it under its name moves it aside;
// a writer that waited behind it finds a new file there and leaves that alone.
void move_aside_when_full(int fd, const std::filesystem::path& path, std::uintmax_t limit,
                          const std::filesystem::path& older) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || static_cast<std::uintmax_t>(opened.st_size) < limit) {
        return;
    }
    if (::flock(fd, LOCK_EX) != 0) {
        return;
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        ::rename(path.c_str(), older.c_str());
    }
    ::flock(fd, LOCK_UN);
}

} // namespace

bool append_whole(const std::filesystem::path& path, std::string_view text, std::uintmax_t limit,
                  const std::filesystem::path& older) {
    int fd = open_for_append(path);
    if (fd < 0) {
        return false;
    }
    move_aside_when_full(fd, path, limit, older);
    struct stat named {};
    struct stat opened {};
    if (::lstat(path.c_str(), &named) != 0 || ::fstat(fd, &opened) != 0 ||
        named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
        // Moved aside, by this writer or another: the text goes into the fresh file.
        ::close(fd);
        fd = open_for_append(path);
        if (fd < 0) {
            return false;
        }
    }
    ssize_t written = 0;
    do {
        written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    const bool closed = ::close(fd) == 0;
    return closed && written == static_cast<ssize_t>(text.size());
}

} // namespace telmaris::platform
