#include "platform/file_ops.h"
#include "platform/job_description.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace telmaris::platform {
namespace {

// The lock belongs to the open file, so the runner that inherits it goes on holding it. The text
// is on the disk before the description gets its name.
bool lock_and_write(int fd, std::string_view text) {
    bool written = ::flock(fd, LOCK_EX) == 0;
    while (written && !text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        written = n > 0;
        if (written) {
            text.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    return written && ::fsync(fd) == 0;
}

// A file with no name yet, given one once written and locked: one change to the folder.
int nameless_description(const std::filesystem::path& path, std::string_view text) {
    const std::string folder = path.parent_path().string();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (!lock_and_write(fd, text) ||
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Where files without a name cannot be made, under a name of its own first.
int named_description(const std::filesystem::path& path, std::string_view text) {
    const std::string fresh = path.string() + ".new";
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    const bool written = lock_and_write(fd, text) && ::link(fresh.c_str(), path.c_str()) == 0;
    ::unlink(fresh.c_str());
    if (!written) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::unique_ptr<held_description> held_description::create(const std::filesystem::path& path,
                                                           std::string_view text,
                                                           folder_flush flush) {
    // Written and locked before it has its name, the description appears whole and held.
    int fd = nameless_description(path, text);
    if (fd < 0 && errno != EEXIST) {
        fd = named_description(path, text);
    }
    if (fd < 0) {
        return nullptr;
    }
    if (flush == folder_flush::at_once) {
        flush_folder(path.parent_path());
    }
    return std::unique_ptr<held_description>(new held_description(fd));
}

std::unique_ptr<held_description>
held_description::take_abandoned(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<held_description>(new held_description(fd));
}

held_description::~held_description() {
    ::close(static_cast<int>(native_));
}

bool description_is_held(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace telmaris::platform
