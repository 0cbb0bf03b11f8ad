#include "runner/linked_copy_posix.h"

#include "jobs/link_source.h"
#include "platform/file_ops.h"
#include "runner/links_unsupported.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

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

using file_id = std::pair<dev_t, ino_t>;

// Gathered, then sorted once to be looked up: a hashed set costs an allocation a file.
using file_ids = std::vector<file_id>;

bool holds(const file_ids& sorted, const file_id& id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

/// A folder's listing, with what it tells of the files in it without a look at each.
struct listed_folder {
    platform::folder_listing listing;
    dev_t device = 0;
    // Some file systems (FUSE without inode numbers) list made-up ones: a listing is believed
    // only where it gives "." the folder's own.
    bool inodes_known = false;
};

listed_folder listed(int folder_fd) {
    listed_folder folder;
    struct stat st {};
    if (folder_fd < 0 || ::fstat(folder_fd, &st) != 0) {
        return folder;
    }
    folder.listing = platform::listing_of(folder_fd);
    folder.device = st.st_dev;
    folder.inodes_known = folder.listing.self == st.st_ino && st.st_ino != 0;
    return folder;
}

fd_guard open_folder(int parent_fd, const std::string& name) {
    return fd_guard(parent_fd < 0 ? -1
                                  : ::openat(parent_fd, name.c_str(),
                                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The source's files on `device` (those of more names than one where the listing cannot be
// believed): a file of the copy can be one of these only through a link planted in the copy
// before.
void source_files_on(int folder_fd, dev_t device, file_ids& found) {
    const listed_folder folder = listed(folder_fd);
    for (const platform::listed_entry& entry : folder.listing.entries) {
        if (entry.type == DT_REG && folder.inodes_known) {
            if (folder.device == device) {
                found.push_back({device, entry.inode});
            }
            continue;
        }
        if (entry.type != DT_DIR && entry.type != DT_REG && entry.type != DT_UNKNOWN) {
            continue;
        }
        struct stat st {};
        if (entry.type == DT_DIR) {
            st.st_mode = S_IFDIR;
        } else if (::fstatat(folder_fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const fd_guard inner = open_folder(folder_fd, entry.name);
            if (inner.get() >= 0) {
                source_files_on(inner.get(), device, found);
            }
        } else if (S_ISREG(st.st_mode) && st.st_nlink > 1 && st.st_dev == device) {
            found.push_back({st.st_dev, st.st_ino});
        }
    }
}

/// A file of the staging copy with more names than one, not known to be the copy before's.
struct shared_file {
    std::vector<std::string> names; ///< its names in the copy, from the staging folder
    nlink_t links = 0;
    off_t size = 0;
};

struct tally {
    jobs::link_counts counts;
    file_ids source_files;                   ///< the source's, sorted: none may be the copy's
    file_ids previous;                       ///< the copy before's files linked by their names
    std::map<file_id, shared_file> unshared; ///< files of the copy to be given files of their own
    std::map<file_id, shared_file> pending;  ///< others of more names, decided once all are seen
};

// The staging folder's entry `name`, looked at: a folder walked, a file counted or kept for a
// decision once the whole copy is seen.
void walk_entry(int staged_fd, int previous_fd, const std::string& prefix, const std::string& name,
                tally& total);

/// The entries of the copy before's folder by name.
class names_before {
public:
    explicit names_before(const platform::folder_listing& listing) : entries_(listing.entries) {}

    /// The entry named `name`; none when there is none.
    const platform::listed_entry* find(const std::string& name) {
        // Folders of the same names mostly list them in one order (rsync makes them in one), so
        // each is looked for first after the one found before.
        if (next_ < entries_.size() && entries_[next_].name == name) {
            return &entries_[next_++];
        }
        if (places_.empty()) {
            for (std::size_t place = 0; place < entries_.size(); ++place) {
                places_.emplace(entries_[place].name, place);
            }
        }
        const auto found = places_.find(name);
        if (found == places_.end()) {
            return nullptr;
        }
        next_ = found->second + 1;
        return &entries_[found->second];
    }

private:
    const std::vector<platform::listed_entry>& entries_;
    std::unordered_map<std::string_view, std::size_t> places_;
    std::size_t next_ = 0;
};

// rsync reaches the copy before through its path, so a link planted there (or the copy swapped
// for one) may make a file of the new copy one found anywhere. The copy before is walked here
// through the handle checked before rsync ran, never following a link. A file is the copy
// before's when both listings give its name one inode; only the rest are looked at one by one.
void walk_tree(int staged_fd, int previous_fd, const std::string& prefix, tally& total) {
    const listed_folder staged = listed(staged_fd);
    const listed_folder previous = listed(previous_fd);
    const bool comparable =
        staged.inodes_known && previous.inodes_known && previous.device == staged.device;
    names_before before(previous.listing);
    for (const platform::listed_entry& entry : staged.listing.entries) {
        if (entry.type == DT_DIR) {
            const fd_guard inner = open_folder(staged_fd, entry.name);
            const fd_guard inner_before = open_folder(previous_fd, entry.name);
            if (inner.get() >= 0) {
                walk_tree(inner.get(), inner_before.get(), prefix + entry.name + "/", total);
            }
            continue;
        }
        if (entry.type == DT_UNKNOWN) {
            walk_entry(staged_fd, previous_fd, prefix, entry.name, total);
            continue;
        }
        if (entry.type != DT_REG) {
            continue;
        }
        const platform::listed_entry* found = comparable ? before.find(entry.name) : nullptr;
        const file_id id{staged.device, entry.inode};
        if (found != nullptr && found->type == DT_REG && found->inode == entry.inode &&
            !holds(total.source_files, id)) {
            ++total.counts.linked_files;
            total.previous.push_back(id);
        } else {
            walk_entry(staged_fd, previous_fd, prefix, entry.name, total);
        }
    }
}

void walk_entry(int staged_fd, int previous_fd, const std::string& prefix, const std::string& name,
                tally& total) {
    struct stat st {};
    if (::fstatat(staged_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        const fd_guard staged = open_folder(staged_fd, name);
        const fd_guard previous = open_folder(previous_fd, name);
        if (staged.get() >= 0) {
            walk_tree(staged.get(), previous.get(), prefix + name + "/", total);
        }
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        return;
    }
    if (st.st_nlink == 1) {
        ++total.counts.copied_files;
        total.counts.new_bytes += st.st_size;
        return;
    }
    const file_id id{st.st_dev, st.st_ino};
    struct stat before {};
    if (holds(total.source_files, id)) {
        total.unshared[id].names.push_back(prefix + name);
        total.unshared[id].size = st.st_size;
    } else if (previous_fd >= 0 &&
               ::fstatat(previous_fd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 &&
               before.st_dev == st.st_dev && before.st_ino == st.st_ino) {
        ++total.counts.linked_files;
        total.previous.push_back(id);
    } else {
        shared_file& file = total.pending[id];
        file.names.push_back(prefix + name);
        file.links = st.st_nlink;
        file.size = st.st_size;
    }
}

std::string folder_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A name of our own beside `name` that nothing holds yet (or that cannot be looked at, which
// making the file there then tells).
std::string free_name_beside(int staging_fd, const std::string& name) {
    for (int tried = 0;; ++tried) {
        const std::string free = folder_of(name) + ".telmaris-own-" + std::to_string(tried);
        struct stat st {};
        if (::fstatat(staging_fd, free.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return free;
        }
    }
}

bool copy_content(int from_fd, int to_fd) {
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t got = ::read(from_fd, buffer.data(), buffer.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote =
                ::write(to_fd, buffer.data() + put, static_cast<std::size_t>(got - put));
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                errno = wrote == 0 ? ENOSPC : errno;
                return false;
            }
            put += wrote;
        }
    }
}

// The copy's names of `file` given a new file of their own of the same content, mode, owner and
// times; errno when that fails.
int make_own(int staging_fd, const shared_file& file) {
    const std::string& first = file.names.front();
    const fd_guard from(::openat(staging_fd, first.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (from.get() < 0 || ::fstat(from.get(), &st) != 0) {
        return errno;
    }
    const std::string made = free_name_beside(staging_fd, first);
    {
        const fd_guard to(
            ::openat(staging_fd, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (to.get() < 0) {
            return errno;
        }
        const std::array<timespec, 2> times{st.st_atim, st.st_mtim};
        if (!copy_content(from.get(), to.get())) {
            const int error = errno;
            ::unlinkat(staging_fd, made.c_str(), 0);
            return error;
        }
        // Owned as rsync left it where this runner may give it so.
        [[maybe_unused]] const int owned = ::fchown(to.get(), st.st_uid, st.st_gid);
        ::fchmod(to.get(), st.st_mode & 07777);
        ::futimens(to.get(), times.data());
    }
    if (::renameat(staging_fd, made.c_str(), staging_fd, first.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(staging_fd, made.c_str(), 0);
        return error;
    }
    for (std::size_t other = 1; other < file.names.size(); ++other) {
        const std::string& name = file.names[other];
        const std::string linked = free_name_beside(staging_fd, name);
        if (::linkat(staging_fd, first.c_str(), staging_fd, linked.c_str(), 0) != 0 ||
            ::renameat(staging_fd, linked.c_str(), staging_fd, name.c_str()) != 0) {
            const int error = errno;
            ::unlinkat(staging_fd, linked.c_str(), 0);
            return error;
        }
    }
    return 0;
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

std::vector<jobs::command> linked_copy::commands(const jobs::copy_job& job,
                                                 const std::vector<std::string>& selection) const {
    if (!linked() && selection.empty()) {
        return job.commands;
    }
    // Run inside the staging folder: "./" is the copy. -H keeps the source's own hard links.
    std::vector<std::string> args = {"rsync", "-a", "-H"};
    args.insert(args.end(), selection.begin(), selection.end());
    if (linked()) {
        args.push_back("--link-dest=" + job.link_from);
    }
    args.insert(args.end(),
                {"--",
                 platform::with_trailing_separator(job.source, platform::platform_profile::posix),
                 "./"});
    return {{std::move(args), jobs::window_style::hidden}};
}

settled_copy linked_copy::settle(int staging_fd, const jobs::copy_job& job) const {
    tally total;
    struct stat staging {};
    const fd_guard source(::open(job.source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (source.get() >= 0 && ::fstat(staging_fd, &staging) == 0) {
        source_files_on(source.get(), staging.st_dev, total.source_files);
        std::sort(total.source_files.begin(), total.source_files.end());
    }
    walk_tree(staging_fd, previous_ ? previous_->get() : -1, std::string(), total);
    std::sort(total.previous.begin(), total.previous.end());
    for (auto& [id, file] : total.pending) {
        const auto names = static_cast<long long>(file.names.size());
        if (holds(total.previous, id)) {
            total.counts.linked_files += names; // another name of a file the copy before holds
        } else if (file.links > file.names.size()) {
            // A name outside this copy and the copy before: a file found anywhere.
            total.unshared.emplace(id, std::move(file));
        } else {
            total.counts.copied_files += names;
            total.counts.new_bytes += file.size;
        }
    }
    settled_copy settled;
    for (const auto& [id, file] : total.unshared) {
        if (const int error = make_own(staging_fd, file); error != 0) {
            settled.error = unshare_failure{file.names.front(), error};
            return settled;
        }
        total.counts.copied_files += static_cast<long long>(file.names.size());
        total.counts.new_bytes += file.size;
    }
    settled.counts = total.counts;
    return settled;
}

} // namespace telmaris::runner
