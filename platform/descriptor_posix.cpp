#include "platform/descriptor_posix.h"

#include <dirent.h>
#include <string_view>
#include <unistd.h>

namespace telmaris::platform {

fd_guard::~fd_guard() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

folder_listing listing_of(int folder_fd) {
    folder_listing listing;
    // A descriptor of its own: closedir closes it, and the caller's stays open.
    const int own = ::dup(folder_fd);
    if (own < 0) {
        return listing;
    }
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) {
        ::close(own);
        return listing;
    }
    // The copy shares the caller's position: an earlier listing of the same folder left it at
    // the end.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == ".") {
            listing.self = entry->d_ino;
        } else if (name != "..") {
            listing.entries.push_back({std::string(name), entry->d_ino, entry->d_type});
        }
    }
    ::closedir(dir);
    return listing;
}

std::vector<std::string> names_in(int folder_fd) {
    std::vector<std::string> names;
    for (listed_entry& entry : listing_of(folder_fd).entries) {
        names.push_back(std::move(entry.name));
    }
    return names;
}

} // namespace telmaris::platform
