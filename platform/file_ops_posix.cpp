#include "file_ops.h"
#include "platform/descriptor_posix.h"
#include "platform/tree_removal_posix.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace telmaris::platform {
namespace {

// write may take less than it was given: if 4096 of 10000 bytes go, the next round offers the
// other 5904. A signal before anything was written is no failure.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// lstat looks at the entry itself, so a link to a regular file does not count as one.
bool is_plain_file(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A NUL is refused because the system calls stop at it: a name of `a`, NUL and `b` would act on
// the entry `a`.
bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace

// Linux systems speak UTF-8, which is also what the programs hold in memory.
std::optional<std::string> to_file_code_page(std::string_view utf8) {
    return std::string(utf8);
}
std::string from_file_code_page(std::string_view bytes) {
    return std::string(bytes);
}

text_file read_text_file(const std::filesystem::path& path) {
    const fd_guard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // ENOENT also comes from a missing folder on the way or a link whose target is gone.
        return {errno == ENOENT ? read_outcome::not_found : read_outcome::failed, {}};
    }
    struct stat st {};
    // Asked of the descriptor, not the path, so the answer is about the very file that is read
    // next. A folder can be opened for reading too, and is turned away here.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return {read_outcome::failed, {}};
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // What was read so far is dropped: a caller gets the whole text or none.
            return {read_outcome::failed, {}};
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return {read_outcome::ok, from_file_code_page(bytes)};
}

// The system's code page is UTF-8 already.
text_file read_utf8_file(const std::filesystem::path& path) {
    return read_text_file(path);
}

namespace {

// mkostemp creates the temporary exclusively: an entry already at its name, a link among them,
// is never opened.
std::optional<std::filesystem::path> write_temporary(const std::filesystem::path& path,
                                                     std::string_view utf8_text, bool flush) {
    const std::optional<std::string> bytes = to_file_code_page(utf8_text);
    std::string temp = path.string() + ".XXXXXX";
    fd_guard fd(bytes ? ::mkostemp(temp.data(), O_CLOEXEC) : -1);
    if (fd.get() < 0) {
        return std::nullopt;
    }
    const bool written = ::fchmod(fd.get(), 0644) == 0 && write_all(fd.get(), *bytes) &&
                         (!flush || ::fsync(fd.get()) == 0);
    const bool closed = ::close(fd.release()) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return std::filesystem::path(temp);
}

} // namespace

std::optional<std::filesystem::path> write_beside(const std::filesystem::path& path,
                                                  std::string_view utf8_text) {
    return write_temporary(path, utf8_text, true);
}

bool move_into_place(const std::filesystem::path& temporary, const std::filesystem::path& path,
                     folder_flush flush) {
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (flush == folder_flush::at_once) {
        flush_folder(path.parent_path());
    }
    return true;
}

void flush_folder(const std::filesystem::path& folder) {
    // A rename reaches the disk only with its folder.
    const fd_guard dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
}

bool keep_to_owner(const std::filesystem::path& path) {
    return ::chmod(path.c_str(), 0600) == 0;
}

bool replace_file_whole(const std::filesystem::path& path, std::string_view utf8_text) {
    const std::optional<std::filesystem::path> temporary = write_beside(path, utf8_text);
    return temporary && move_into_place(*temporary, path);
}

bool replace_file_unflushed(const std::filesystem::path& path, std::string_view utf8_text) {
    const std::optional<std::filesystem::path> temporary = write_temporary(path, utf8_text, false);
    if (!temporary) {
        return false;
    }
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
        ::unlink(temporary->c_str());
        return false;
    }
    return true;
}

// Links, folders and missing entries all give false and are left alone.
bool delete_file(const std::filesystem::path& path) {
    return is_plain_file(path) && ::unlink(path.c_str()) == 0;
}

bool delete_child(const std::filesystem::path& folder, std::string_view name) {
    if (!is_plain_name(name)) {
        return false;
    }
    const fd_guard dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && remove_entry_at(dir.get(), std::string(name).c_str());
}

bool rename_child(const std::filesystem::path& folder, std::string_view from, std::string_view to) {
    if (!is_plain_name(from) || !is_plain_name(to)) {
        return false;
    }
    const fd_guard dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        return false;
    }
    // A string_view need not end in a NUL, which the calls below rely on.
    const std::string old_name(from);
    const std::string new_name(to);
    // Both names are resolved under the one descriptor, so the entry cannot leave its folder.
    if (::renameat2(dir.get(), old_name.c_str(), dir.get(), new_name.c_str(), RENAME_NOREPLACE) !=
        0) {
        // A file system without RENAME_NOREPLACE: the caller's names are fresh ones.
        if ((errno != EINVAL && errno != ENOSYS) ||
            ::renameat(dir.get(), old_name.c_str(), dir.get(), new_name.c_str()) != 0) {
            return false;
        }
    }
    ::fsync(dir.get());
    return true;
}

std::optional<std::string> entry_identity(const std::filesystem::path& path) {
    struct stat st {};
    if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    // An inode number is unique only within its device, so both are needed. The colon keeps the
    // parts apart: device 1 with inode 23 and device 12 with inode 3 would otherwise both read
    // 123.
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::optional<std::int64_t> entry_made_time(const std::filesystem::path& path) {
    struct stat st {};
    if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(st.st_ctime);
}

void remove_temporaries_of(const std::filesystem::path& path) {
    // mkostemp's pattern: the name, a dot and six letters or digits.
    const std::string prefix = path.filename().string() + ".";
    std::error_code error;
    // With an error code given, a folder that cannot be opened yields an empty range, and nothing
    // is removed.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // The length is checked first, which keeps the tail at exactly six characters: for
        // `tasks.txt` the prefix has 10, so a candidate has 16, and `tasks.txt.old` with 13 is
        // passed over.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }) &&
            is_plain_file(entry.path())) {
            ::unlink(entry.path().c_str());
        }
    }
}

std::filesystem::path program_folder() {
    std::error_code error;
    // The link names the program's file wherever it was started from. Should it be unreadable, the
    // current folder stands in.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path(error);
    }
    return exe.parent_path();
}

std::optional<std::string> absent_drive(std::string_view) {
    return std::nullopt;
}

} // namespace telmaris::platform
