#pragma once

#include <string>
#include <sys/types.h>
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

/// A name in a folder as the folder's listing tells it, the entry itself not looked at.
struct listed_entry {
    std::string name;
    ino_t inode = 0;
    unsigned char type = 0; ///< DT_REG, DT_DIR, ...; DT_UNKNOWN where the listing does not say
};

/// What the listing of a folder tells.
struct folder_listing {
    std::vector<listed_entry> entries; ///< without "." and ".."
    ino_t self = 0;                    ///< the inode "." is listed with; 0 when it is not
};

/// The listing of the open folder `folder_fd`; empty when it cannot be read.
folder_listing listing_of(int folder_fd);

/// The names in the open folder `folder_fd`, without "." and ".."; none when it cannot be read.
std::vector<std::string> names_in(int folder_fd);

} // namespace telmaris::platform
