#include "platform/descriptor_posix.h"
#include "platform/file_ops.h"
#include "platform/program_run.h"
#include "platform/tree_removal_posix.h"
#include "runner/copy_outcomes.h"
#include "runner/copy_progress.h"
#include "runner/copy_selection.h"
#include "runner/copy_staging.h"
#include "runner/cp_errors.h"
#include "runner/left_out_posix.h"
#include "runner/linked_copy_posix.h"
#include "runner/rsync_errors.h"
#include "runner/run_copy.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace telmaris::runner {
namespace {

using jobs::copy_job;
using jobs::job_outcome;
using jobs::job_state;
using platform::fd_guard;
using platform::names_in;

using jobs::failure_reason;
using jobs::reason_kind;

std::string error_text(int error) {
    return std::strerror(error);
}

// What the error means to a user: the few causes a Russian sentence tells apart.
std::string_view cause_of(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return jobs::cause_no_access;
    case EROFS:
        return jobs::cause_read_only;
    case ENOSPC:
    case EDQUOT:
        return jobs::cause_no_room;
    case EEXIST:
        return jobs::cause_exists;
    default:
        return jobs::cause_other;
    }
}

// The staging folders of jobs that died; a live job holds a lock on its own. Anything else of
// our pattern (a planted link, a file) is removed as it is, never followed.
void clear_leftovers(int dest_fd) {
    for (const std::string& name : names_in(dest_fd)) {
        if (!name.starts_with(jobs::staging_prefix)) {
            continue;
        }
        const fd_guard leftover(
            ::openat(dest_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (leftover.get() < 0) {
            if (errno == ELOOP || errno == ENOTDIR) {
                ::unlinkat(dest_fd, name.c_str(), 0);
            }
            continue;
        }
        if (::flock(leftover.get(), LOCK_EX | LOCK_NB) == 0) {
            platform::remove_entry_at(dest_fd, name.c_str());
        }
    }
}

struct command_result {
    std::optional<int> start_error; ///< errno when the program could not be started
    int exit_status = 0;
    std::string error_line;
    std::string errors; ///< the whole error output, when it was asked for and not too long
    bool errors_cut = false;
    bool stopped = false; ///< ended because a stop was asked for
};

// The last bytes of the error output are all a last line needs.
constexpr std::size_t kept_error_bytes = 4096;
// Past this, cp's messages are not read one by one: the copy fails as any other would.
constexpr std::size_t read_error_bytes = 1024 * 1024;

enum class error_reading {
    last_line,
    every_line,
};

// How long a command may be quiet before what it wrote is written back.
constexpr std::chrono::milliseconds writeback_pause{100};

// Keeps the end of a command's error output (and all of it, when every line is read), writes
// back what it copied while it is quiet, and has it stopped when a stop is asked for or `watch`
// gives it up.
class command_watch : public platform::program_watch {
public:
    command_watch(int folder_fd, error_reading reading, copy_progress& progress,
                  const error_watch* watch)
        : folder_fd_(folder_fd), reading_(reading), progress_(progress), watch_(watch) {
        quiet = writeback_pause;
    }
    void errors(std::string_view gained) override {
        unwatched_ += gained;
        kept += gained;
        if (kept.size() > 2 * kept_error_bytes) {
            kept.erase(0, kept.size() - kept_error_bytes);
        }
        if (reading_ != error_reading::last_line && !errors_cut) {
            all_errors += gained;
            errors_cut = all_errors.size() > read_error_bytes;
        }
    }
    bool stop(bool wrote) override {
        given_up_ = given_up_ || (watch_ != nullptr && (*watch_)(unwatched_));
        unwatched_.clear();
        // While the command is quiet, what it wrote so far goes to the disk: the flush before
        // the rename is then left with little to write.
        if (!wrote) {
            ::syncfs(folder_fd_);
        }
        return given_up_ || progress_.stop_asked();
    }
    std::string kept;
    std::string all_errors;
    bool errors_cut = false;

private:
    int folder_fd_;
    error_reading reading_;
    copy_progress& progress_;
    const error_watch* watch_;
    std::string unwatched_;
    bool given_up_ = false;
};

// Every line is read in the C.UTF-8 locale, where cp's and rsync's words and their quoting of
// names are fixed and a name is written as the UTF-8 text it is; a last line alone is the user's
// locale's.
command_result run_in(int folder_fd, const jobs::command& command, error_reading reading,
                      copy_progress& progress, const error_watch* watch) {
    command_watch told(folder_fd, reading, progress, watch);
    platform::program_start start;
    start.args = command.args;
    start.folder_descriptor = folder_fd;
    start.fixed_locale = reading != error_reading::last_line;
    start.read_output = false;
    const platform::program_end end = platform::run_program(start, told);
    command_result result;
    if (end.start_error) {
        result.start_error = *end.start_error;
        return result;
    }
    result.stopped = end.stopped;
    result.exit_status = end.exit_status;
    result.error_line = with_names_as_text(last_line(told.kept));
    result.errors = std::move(told.all_errors);
    result.errors_cut = told.errors_cut;
    return result;
}

// Where syncfs cannot tell whether the copy reached the disk: each file and folder of the tree
// under `folder_fd` flushed by itself, the folder last; links are left as they are.
bool fsync_tree(int folder_fd) {
    for (const std::string& name : names_in(folder_fd)) {
        struct stat st {};
        if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        const bool folder = S_ISDIR(st.st_mode);
        if (!folder && !S_ISREG(st.st_mode)) {
            continue;
        }
        const fd_guard entry(
            ::openat(folder_fd, name.c_str(),
                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0)));
        if (entry.get() < 0 || (folder ? !fsync_tree(entry.get()) : ::fsync(entry.get()) != 0)) {
            return false;
        }
    }
    return ::fsync(folder_fd) == 0;
}

// The one file the archiver made in the staging folder, under whatever name it gives it.
std::optional<failure_reason> archive_made(int staging_fd, std::string& name) {
    const std::vector<std::string> made = names_in(staging_fd);
    if (made.size() != 1) {
        const std::string count = std::to_string(made.size());
        return failure_reason{reason_kind::archive_missing,
                              {{"count", count}},
                              "the archiver left " + count + " files instead of one archive"};
    }
    struct stat st {};
    if (::fstatat(staging_fd, made.front().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
        return failure_reason{
            reason_kind::archive_not_file, {}, "the archiver left something that is not a file"};
    }
    name = made.front();
    return std::nullopt;
}

struct placed {
    std::optional<failure_reason> error;
    std::string old_copy; ///< the name the old copy was left under, to go once all is durable
};

failure_reason not_named(const std::string& name, int error, const char* what) {
    return {reason_kind::rename_failed,
            {{"name", name}, {"cause", std::string(cause_of(error))}, {"error", error_text(error)}},
            std::string(what) + " cannot be given its name " + name + ": " + error_text(error)};
}

// With the date off the old copy stays whole under its name until the new one is complete; then
// the two change places at once and the old one is left under the staging name.
placed move_folder_into_place(const copy_job& job, int dest_fd) {
    const std::string staging_name = job.staging_name();
    const char* staging = staging_name.c_str();
    const char* final_name = job.final_name.c_str();
    if (::renameat2(dest_fd, staging, dest_fd, final_name, RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno == EEXIST &&
        ::renameat2(dest_fd, staging, dest_fd, final_name, RENAME_EXCHANGE) == 0) {
        return {std::nullopt, staging_name};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EEXIST) {
        return {not_named(job.final_name, errno, "the copy"), {}};
    }
    // A file system without exchange: the old copy is put aside, and back if the new one fails.
    const std::string aside = job.replaced_name();
    const bool had_old = ::renameat(dest_fd, final_name, dest_fd, aside.c_str()) == 0;
    if (::renameat(dest_fd, staging, dest_fd, final_name) != 0) {
        const int error = errno;
        if (had_old) {
            ::renameat(dest_fd, aside.c_str(), dest_fd, final_name);
        }
        return {not_named(job.final_name, error, "the copy"), {}};
    }
    return {std::nullopt, had_old ? aside : std::string()};
}

// The archive replaces any old archive of the copy's name at once.
placed move_archive_into_place(const copy_job& job, int dest_fd, int staging_fd,
                               const std::string& archive) {
    if (::renameat(staging_fd, archive.c_str(), dest_fd, job.final_name.c_str()) != 0) {
        return {not_named(job.final_name, errno, "the archive"), {}};
    }
    return {};
}

// In words a user knows, naming the destination: the staging folder is ours, not theirs.
failure_reason staging_refused(const copy_job& job, int error) {
    const std::string dest = "the destination folder " + job.destination_folder;
    const std::string_view cause = cause_of(error);
    std::string english;
    if (cause == jobs::cause_no_access) {
        english =
            dest + " is write-protected, or this user may not write in it: " + error_text(error);
    } else if (cause == jobs::cause_read_only) {
        english = dest + " is on a write-protected (read-only) file system";
    } else if (cause == jobs::cause_no_room) {
        english = dest + " is on a full disk: " + error_text(error);
    } else {
        english = dest + " cannot be written in: the staging folder " + job.staging_name() +
                  " cannot be made: " + error_text(error);
    }
    return {reason_kind::staging_refused,
            {{"folder", job.destination_folder},
             {"staging", job.staging_name()},
             {"cause", std::string(cause)},
             {"error", error_text(error)}},
            std::move(english)};
}

// rsync's word is taken for a file it could not open only while the file still cannot be opened.
bool still_unopenable(const std::string& path) {
    const fd_guard file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return file.get() < 0;
}

// The files cp did without, when its only errors were about reading entries of the source:
// found by walking the source beside the staged copy, never read out of cp's quoting of names.
// Each entry cp could not read must be one the walk finds left out.
std::optional<std::vector<std::string>>
files_cp_did_without(const copy_job& job, const command_result& result, int staging_fd) {
    const std::optional<cp_read_errors> told = cp_read_error_counts(result.errors);
    if (!told) {
        return std::nullopt;
    }
    const std::optional<left_out_files> found =
        files_left_out(job.source, staging_fd, told->read_failed > 0);
    if (!found || found->unopenable.size() + found->short_copied.size() <
                      static_cast<std::size_t>(told->unopenable + told->read_failed)) {
        return std::nullopt;
    }
    std::vector<std::string> paths = found->unopenable;
    paths.insert(paths.end(), found->missing.begin(), found->missing.end());
    paths.insert(paths.end(), found->short_copied.begin(), found->short_copied.end());
    return paths;
}

// The source files a folder copy did without, when the only errors of cp (or of rsync, for a
// linked copy: its codes 23 and 24) were files below the source that could not be read or
// vanished; nothing when it failed in any other way.
std::optional<std::vector<std::string>> files_done_without(const copy_job& job,
                                                           const command_result& result,
                                                           bool by_rsync, int staging_fd) {
    const bool partial =
        by_rsync ? result.exit_status == 23 || result.exit_status == 24 : result.exit_status == 1;
    if (job.kind != jobs::copy_kind::folder || !partial || result.errors_cut) {
        return std::nullopt;
    }
    if (!by_rsync) {
        return files_cp_did_without(job, result, staging_fd);
    }
    const std::optional<std::vector<unread_file>> unread = files_rsync_could_not_read(
        result.errors,
        platform::with_trailing_separator(job.source, platform::platform_profile::posix));
    if (!unread) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const unread_file& file : *unread) {
        if (file.kind == unread_kind::unopenable && !still_unopenable(file.path)) {
            return std::nullopt;
        }
        paths.push_back(file.path);
    }
    return paths;
}

// A failed command's outcome: not started, or its status and its last line.
job_outcome command_failure(const copy_job& job, const jobs::command& command,
                            const command_result& result) {
    const std::string program = command.args.empty() ? std::string() : command.args.front();
    const std::string status = std::to_string(result.exit_status);
    job_outcome outcome = failure(
        job,
        result.start_error
            ? failure_reason{*result.start_error == ENOENT && job.kind == jobs::copy_kind::archive
                                 ? reason_kind::archiver_missing
                                 : reason_kind::command_not_started,
                             {{"program", program}, {"error", error_text(*result.start_error)}},
                             "the command could not be started: " + error_text(*result.start_error)}
            : failure_reason{
                  reason_kind::command_failed,
                  {{"program", program}, {"status", status}, {"line", result.error_line}},
                  "the command exited with status " + status});
    outcome.state = result.start_error ? job_state::not_started : job_state::failed;
    outcome.command = command_text(command);
    outcome.exit_status = result.exit_status;
    outcome.error_line = result.error_line;
    return outcome;
}

// The staging folder is held by descriptors: the destination's and its own, locked while the
// job lives, so that no path swapped meanwhile is followed.
class posix_staging : public copy_staging {
public:
    posix_staging(const copy_job& job, std::filesystem::path jobs_folder)
        : job_(job), jobs_folder_(std::move(jobs_folder)), name_(job.staging_name()) {}

    std::optional<failure_reason> make() override {
        dest_ = ::open(job_.destination_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dest_ < 0) {
            return destination_refused(errno);
        }
        // Clearing and making the staging folder is one step for every job of this
        // destination, so no job's fresh staging folder is taken for a leftover before it is
        // locked.
        ::flock(dest_, LOCK_EX);
        clear_leftovers(dest_);
        if (::mkdirat(dest_, name_.c_str(), 0777) != 0) {
            const int error = errno;
            ::flock(dest_, LOCK_UN);
            return staging_refused(job_, error);
        }
        made_ = true;
        staged_ = ::openat(dest_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (staged_ < 0 || ::flock(staged_, LOCK_EX) != 0) {
            const int error = errno;
            ::flock(dest_, LOCK_UN);
            return failure_reason{reason_kind::staging_unopenable,
                                  {{"staging", name_}, {"error", error_text(error)}},
                                  "the staging folder " + name_ +
                                      " cannot be opened: " + error_text(error)};
        }
        ::flock(dest_, LOCK_UN);
        linking_.emplace(job_, dest_, staged_, jobs_folder_);
        return std::nullopt;
    }

    ~posix_staging() override {
        for (const int fd : {staged_, dest_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    posix_staging(const posix_staging&) = delete;
    posix_staging& operator=(const posix_staging&) = delete;

    std::filesystem::path path() const override {
        return platform::to_path(job_.destination_folder) / name_;
    }

    staged_fill fill(copy_progress& progress, const error_watch* watch) override {
        const error_reading reading = linking_->linked() || job_.kind == jobs::copy_kind::folder
                                          ? error_reading::every_line
                                          : error_reading::last_line;
        staged_fill filled;
        // cp cannot leave anything out: rsync copies the entries one walk chose, from a list.
        std::vector<std::string> selection;
        const std::filesystem::path list = jobs_folder_ / (job_.id + ".selection");
        const selection_list_removal removal{list};
        if (selects_entries(job_)) {
            chosen_entries chosen = choose_entries(job_, platform::platform_profile::posix);
            if (chosen.refused) {
                filled.ended = failure(job_, std::move(*chosen.refused));
                return filled;
            }
            std::string names;
            for (const std::string& kept : chosen.selection->kept) {
                names += kept;
                names.push_back('\0');
            }
            if (!platform::replace_file_unflushed(list, names)) {
                filled.ended = failure(job_, {reason_kind::description_unwritable,
                                              {{"folder", jobs_folder_.string()}},
                                              "the list of entries to copy cannot be written"});
                return filled;
            }
            filled.left_out_files = chosen.selection->left_out_files;
            selection = {"--no-recursive", "--from0", "--files-from=" + list.string()};
        }
        const bool by_rsync = linking_->linked() || !selection.empty();
        for (const jobs::command& command : linking_->commands(job_, selection)) {
            if (progress.stop_asked()) {
                filled.ended = stopped(job_);
                return filled;
            }
            const command_result result = run_in(staged_, command, reading, progress, watch);
            if (result.stopped) {
                filled.ended = stopped(job_);
                return filled;
            }
            std::optional<std::vector<std::string>> unread;
            if (!result.start_error && result.exit_status != 0) {
                unread = files_done_without(job_, result, by_rsync, staged_);
            }
            if (unread) {
                filled.done_without.insert(filled.done_without.end(), unread->begin(),
                                           unread->end());
            } else if (result.start_error || result.exit_status != 0) {
                filled.ended = command_failure(job_, command, result);
                return filled;
            }
        }
        return filled;
    }

    std::optional<failure_reason> settle(std::optional<jobs::link_counts>& counts) override {
        if (!linking_->linked()) {
            return std::nullopt;
        }
        const settled_copy settled = linking_->settle(staged_, job_);
        if (settled.error) {
            const std::string path =
                platform::with_trailing_separator(job_.source, platform::platform_profile::posix) +
                settled.error->name;
            const int error = settled.error->error;
            return failure_reason{reason_kind::entry_not_copied,
                                  {{"path", path},
                                   {"cause", std::string(cause_of(error))},
                                   {"error", error_text(error)}},
                                  path + " cannot be copied: " + error_text(error)};
        }
        counts = settled.counts;
        return std::nullopt;
    }

    std::optional<failure_reason> archive_made(std::string& name) override {
        return runner::archive_made(staged_, name);
    }

    std::optional<failure_reason> flush() override {
        if (::syncfs(staged_) == 0 || fsync_tree(staged_)) {
            return std::nullopt;
        }
        const int error = errno;
        return failure_reason{
            reason_kind::not_flushed,
            {{"cause", std::string(cause_of(error))}, {"error", error_text(error)}},
            "the copy cannot be written to the disk: " + error_text(error)};
    }

    std::optional<std::string> identity(const std::string& archive) const override {
        const std::string staged_path =
            platform::with_trailing_separator(job_.destination_folder,
                                              platform::platform_profile::posix) +
            name_ + (archive.empty() ? std::string() : "/" + archive);
        return platform::entry_identity(platform::to_path(staged_path));
    }

    std::optional<failure_reason> move_into_place(const std::string& archive) override {
        const placed moved = archive.empty()
                                 ? move_folder_into_place(job_, dest_)
                                 : move_archive_into_place(job_, dest_, staged_, archive);
        if (moved.error) {
            return moved.error;
        }
        // The old copy goes only once the new one's name is on the disk.
        if (::fsync(dest_) == 0 && !moved.old_copy.empty()) {
            platform::remove_entry_at(dest_, moved.old_copy.c_str());
        }
        if (!archive.empty()) {
            ::unlinkat(dest_, name_.c_str(), AT_REMOVEDIR);
        }
        return std::nullopt;
    }

    void remove() override {
        if (made_) {
            platform::remove_entry_at(dest_, name_.c_str());
        }
    }

private:
    failure_reason destination_refused(int error) const {
        const std::string& folder = job_.destination_folder;
        if (error == ENOENT) {
            return {reason_kind::destination_missing,
                    {{"folder", folder}},
                    "the destination folder " + folder + " does not exist"};
        }
        if (error == ENOTDIR) {
            return {reason_kind::destination_not_folder,
                    {{"folder", folder}},
                    "the destination folder " + folder + " is not a folder"};
        }
        return {reason_kind::destination_unopenable,
                {{"folder", folder},
                 {"cause", std::string(cause_of(error))},
                 {"error", error_text(error)}},
                "the destination folder " + folder + " cannot be opened: " + error_text(error)};
    }

    const copy_job& job_;
    std::filesystem::path jobs_folder_;
    std::string name_;
    int dest_ = -1;
    int staged_ = -1;
    bool made_ = false;
    std::optional<linked_copy> linking_;
};

} // namespace

std::unique_ptr<copy_staging> local_staging(const copy_job& job,
                                            const std::filesystem::path& jobs_folder) {
    return std::make_unique<posix_staging>(job, jobs_folder);
}

} // namespace telmaris::runner
