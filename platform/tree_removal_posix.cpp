/*
 * Deletes a file, a link or a whole folder by name relative to an open folder, going depth first:
 * a folder is emptied by recursion through its own descriptor and then removed. An entry that has
 * already vanished counts as removed.
 */
#include "platform/tree_removal_posix.h"

#include "platform/descriptor_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace telmaris::platform {

bool remove_entry_at(int folder_fd, const char* name) {
    struct stat st {};
    if (::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::unlinkat(folder_fd, name, 0) == 0 || errno == ENOENT;
    }
    // O_NOFOLLOW makes the open fail if a link has taken the folder's place since the check above.
    const int fd = ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // cp -p keeps a read-only folder read-only, and nothing can be taken out of it as it is.
    if ((st.st_mode & S_IRWXU) != S_IRWXU) {
        ::fchmod(fd, st.st_mode | S_IRWXU);
    }
    bool all_gone = true;
    for (const std::string& entry : names_in(fd)) {
        // The call stands before `&&`, so one failure does not keep the remaining entries from
        // being tried.
        all_gone = remove_entry_at(fd, entry.c_str()) && all_gone;
    }
    ::close(fd);
    return all_gone && (::unlinkat(folder_fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

} // namespace telmaris::platform
