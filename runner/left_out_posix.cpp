/*
 * Walks a source folder and its copy side by side through folder descriptors and sorts what
 * differs into three lists of full paths. Each source name is looked up in the copy: an absent one
 * is tried by opening it, folders on both sides are descended into, and two regular files may be
 * compared by size. Trouble in the source is recorded and the walk goes on, while a copy folder
 * that cannot be opened ends it without a result.
 */
#include "runner/left_out_posix.h"

#include "platform/descriptor_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace telmaris::runner {
namespace {

using platform::fd_guard;

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool opens(int folder_fd, const std::string& name, const struct stat& st) {
    // Only files and folders are read; a link or a device is copied as it stands.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        return true;
    }
    // O_NONBLOCK keeps the open from hanging should a FIFO have taken the file's place since its
    // stat.
    const fd_guard entry(::openat(
        folder_fd, name.c_str(),
        S_ISDIR(st.st_mode) ? folder_flags : O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return entry.get() >= 0;
}

// `path` must end in a slash, as names are appended to it directly.
bool walk(int source_fd, int copy_fd, const std::string& path, bool sizes, left_out_files& out) {
    for (const std::string& name : platform::names_in(source_fd)) {
        const std::string full = path + name;
        struct stat st {};
        if (::fstatat(source_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone since cp came to it: not left out of anything the source still holds.
            if (errno != ENOENT) {
                out.unopenable.push_back(full);
            }
            continue;
        }
        struct stat copied {};
        if (::fstatat(copy_fd, name.c_str(), &copied, AT_SYMLINK_NOFOLLOW) != 0) {
            (opens(source_fd, name, st) ? out.missing : out.unopenable).push_back(full);
            // A folder absent from the copy is listed once, by its own path; its contents are not
            // walked.
            continue;
        }
        if (S_ISDIR(st.st_mode) && S_ISDIR(copied.st_mode)) {
            const fd_guard source_folder(::openat(source_fd, name.c_str(), folder_flags));
            if (source_folder.get() < 0) {
                out.unopenable.push_back(full);
                continue;
            }
            const fd_guard copy_folder(::openat(copy_fd, name.c_str(), folder_flags));
            if (copy_folder.get() < 0 ||
                !walk(source_folder.get(), copy_folder.get(), full + "/", sizes, out)) {
                return false;
            }
        } else if (sizes && S_ISREG(st.st_mode) && S_ISREG(copied.st_mode) &&
                   st.st_size != copied.st_size) {
            out.short_copied.push_back(full);
        }
    }
    return true;
}

} // namespace

std::optional<left_out_files> files_left_out(const std::string& source, int copy_fd, bool sizes) {
    // Without O_NOFOLLOW, unlike the folders below it, so the source itself may be a link to a
    // folder.
    const fd_guard source_fd(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (source_fd.get() < 0) {
        return std::nullopt;
    }
    left_out_files out;
    // Both "/data" and "/data/" give "/data/a" for the entry "a".
    const std::string path = source.ends_with('/') ? source : source + "/";
    if (!walk(source_fd.get(), copy_fd, path, sizes, out)) {
        return std::nullopt;
    }
    return out;
}

} // namespace telmaris::runner
