#include "append_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telmaris::platform {
namespace {

// Read too, so that a turn reads what the full file hands on through the one it locked.
int open_for_append(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The text of the open file, read through its own descriptor.
std::string text_of(int fd, off_t size) {
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got =
            ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

// The full file becomes `older` and a fresh one beginning with `start` takes its name. The fresh
// file is made whole beside it and swapped in, in one step, so that no writer's line comes first.
void move_aside_with(const std::filesystem::path& path, const std::filesystem::path& older,
                     std::string_view start) {
    std::filesystem::path fresh = path;
    fresh += ".turn";
    // One left by a writer that died here; this writer holds the full file's lock.
    ::unlink(fresh.c_str());
    const int fd =
        ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    const bool made = fd >= 0 && write_all(fd, start);
    if (fd >= 0) {
        ::close(fd);
    }
    if (!made) {
        ::unlink(fresh.c_str());
        ::rename(path.c_str(), older.c_str());
        return;
    }
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        ::rename(fresh.c_str(), older.c_str());
        return;
    }
    // A file system that cannot swap: a writer may make the fresh file between the two steps,
    // and the text handed on then follows its line.
    if (::rename(path.c_str(), older.c_str()) == 0 && ::link(fresh.c_str(), path.c_str()) != 0) {
        const int appended = open_for_append(path);
        if (appended >= 0) {
            write_all(appended, start);
            ::close(appended);
        }
    }
    ::unlink(fresh.c_str());
}

// The writer that holds the file's own lock and still finds it under its name moves it aside;
// a writer that waited behind it finds a new file there and leaves that alone.
void move_aside_when_full(int fd, const std::filesystem::path& path, std::uintmax_t limit,
                          const std::filesystem::path& older, const carried_text& carried) {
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
        const std::string start = carried ? carried(text_of(fd, named.st_size)) : std::string();
        if (start.empty()) {
            ::rename(path.c_str(), older.c_str());
        } else {
            move_aside_with(path, older, start);
        }
    }
    ::flock(fd, LOCK_UN);
}

} // namespace

bool append_whole(const std::filesystem::path& path, std::string_view text, std::uintmax_t limit,
                  const std::filesystem::path& older, const carried_text& carried) {
    int fd = open_for_append(path);
    if (fd < 0) {
        return false;
    }
    move_aside_when_full(fd, path, limit, older, carried);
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
