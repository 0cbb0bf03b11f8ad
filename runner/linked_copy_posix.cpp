/*
 * Decides whether a folder copy can share files with the copy before, gives the commands to make
 * it, and afterwards counts what was shared. The constructor takes the decision once, and the
 * descriptor it keeps in previous_ is both the answer of linked() and the tree that counts()
 * compares with. commands() follows that decision, and counts() tells linked files by their
 * identity on disk, so it has a meaning only once the staging folder is filled.
 */
#include "runner/linked_copy_posix.h"

#include "jobs/link_source.h"
#include "platform/file_ops.h"
#include "runner/links_unsupported.h"

#include <fcntl.h>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace telmaris::runner {
namespace {

using platform::fd_guard;

constexpr const char* probe_name = ".telmaris-link-probe";
constexpr const char* probe_link_name = ".telmaris-link-probe-2";

// Some file systems (FAT, SMB without unix extensions) refuse links; some say they made one and
// count one name. Only a link count of two after linking proves it.
bool takes_links(int staging_fd) {
    bool linked = false;
    {
        // The descriptor is closed at the end of this block, before the names are removed: some
        // network file systems keep a removed file under another name while it is open.
        const fd_guard probe(
            ::openat(staging_fd, probe_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (probe.get() < 0) {
            return false;
        }
        struct stat st {};
        linked = ::linkat(staging_fd, probe_name, staging_fd, probe_link_name, 0) == 0 &&
                 ::fstat(probe.get(), &st) == 0 && st.st_nlink == 2;
    }
    ::unlinkat(staging_fd, probe_link_name, 0);
    ::unlinkat(staging_fd, probe_name, 0);
    return linked;
}

struct tally {
    jobs::link_counts counts;
    std::set<std::pair<dev_t, ino_t>> own; ///< files of its own with more names, counted once
};

// Walks both trees in step by name. A `previous_fd` of -1 means there is no matching folder, so
// all regular files below count as copied. Each level of depth holds its descriptors open until
// its subtree is done.
void count_tree(int staged_fd, int previous_fd, tally& total) {
    for (const std::string& name : platform::names_in(staged_fd)) {
        struct stat st {};
        if (::fstatat(staged_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const fd_guard staged(
                ::openat(staged_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            const fd_guard previous(
                previous_fd < 0 ? -1
                                : ::openat(previous_fd, name.c_str(),
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (staged.get() >= 0) {
                count_tree(staged.get(), previous.get(), total);
            }
            continue;
        }
        // Symbolic links and special files count neither as linked nor as copied.
        if (!S_ISREG(st.st_mode)) {
            continue;
        }
        struct stat before {};
        if (previous_fd >= 0 &&
            ::fstatat(previous_fd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 &&
            before.st_dev == st.st_dev && before.st_ino == st.st_ino) {
            ++total.counts.linked_files;
            continue;
        }
        ++total.counts.copied_files;
        // A new 10 MB file under two names adds two copied files but 10 MB once; the set is
        // consulted only for files with more than one name.
        if (st.st_nlink == 1 || total.own.insert({st.st_dev, st.st_ino}).second) {
            total.counts.new_bytes += st.st_size;
        }
    }
}

} // namespace

linked_copy::linked_copy(const jobs::copy_job& job, int dest_fd, int staging_fd,
                         const std::filesystem::path& jobs_folder) {
    const std::optional<std::string> previous = jobs::link_source_name(job);
    if (!previous) {
        return;
    }
    fd_guard opened(
        ::openat(dest_fd, previous->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0) {
        return;
    }
    // Tried only after a copy to link from was found, so a job without one writes no probe and
    // journals nothing.
    if (!takes_links(staging_fd)) {
        note_links_unsupported(jobs_folder, job);
        return;
    }
    previous_.emplace(opened.release());
}

// The separator after the source makes rsync copy what the folder holds rather than the folder
// itself, and "--" keeps a path that begins with a dash from being read as an option.
std::vector<jobs::command> linked_copy::commands(const jobs::copy_job& job) const {
    if (!linked()) {
        return job.commands;
    }
    // Run inside the staging folder: "./" is the copy. -H keeps the source's own hard links.
    return {
        {{"rsync", "-a", "-H", "--link-dest=" + job.link_from, "--",
          platform::with_trailing_separator(job.source, platform::platform_profile::posix), "./"},
         jobs::window_style::hidden}};
}

jobs::link_counts linked_copy::counts(int staging_fd) const {
    tally total;
    count_tree(staging_fd, previous_ ? previous_->get() : -1, total);
    return total.counts;
}

} // namespace telmaris::runner
