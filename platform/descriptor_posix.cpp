#include "platform/descriptor_posix.h"

#include <dirent.h>
#include <unistd.h>

namespace telmaris::platform {

fd_guard::~fd_guard() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::vector<std::string> names_in(int folder_fd) {
    std::vector<std::string> names;
    // A descriptor of its own: closedir closes it, and the caller's stays open.
    const int listing = ::dup(folder_fd);
    if (listing < 0) {
        return names;
    }
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return names;
    }
    // The copy shares the caller's position: an earlier listing of the same folder left it at
    // the end.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace telmaris::platform
