#include "platform/file_ops.h"
#include "platform/handle_guard_win.h"
#include "platform/program_run.h"
#include "platform/wide_text_win.h"
#include "runner/command_watch_win.h"
#include "runner/copy_outcomes.h"
#include "runner/copy_progress.h"
#include "runner/copy_selection.h"
#include "runner/copy_staging.h"
#include "runner/linked_copy_win.h"
#include "runner/path_limit_win.h"
#include "runner/run_copy.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace telmaris::runner {
namespace {

using jobs::copy_job;
using jobs::job_outcome;
using jobs::job_state;

using platform::handle_guard;

std::wstring wide(const std::string& utf8) {
    return platform::widen(utf8, CP_UTF8);
}

using jobs::failure_reason;
using jobs::reason_kind;

std::string error_text(DWORD error) {
    return "error " + std::to_string(error);
}

// What the error means to a user: the few causes a Russian sentence tells apart.
std::string cause_of(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return std::string(jobs::cause_no_access);
    case ERROR_WRITE_PROTECT:
        return std::string(jobs::cause_read_only);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::string(jobs::cause_no_room);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return std::string(jobs::cause_exists);
    default:
        return std::string(jobs::cause_other);
    }
}

failure_reason not_named(const std::string& name, DWORD error, const char* what) {
    return {reason_kind::rename_failed,
            {{"name", name}, {"cause", cause_of(error)}, {"error", error_text(error)}},
            std::string(what) + " cannot be given its name " + name + ": " + error_text(error)};
}

failure_reason fill_failed(const fill_failure& failed) {
    const auto error = static_cast<DWORD>(failed.error);
    if (failed.flushing) {
        return {reason_kind::not_flushed,
                {{"cause", cause_of(error)}, {"error", error_text(error)}},
                "the copy of " + failed.path +
                    " cannot be written to the disk: " + error_text(error)};
    }
    return {reason_kind::entry_not_copied,
            {{"path", failed.path}, {"cause", cause_of(error)}, {"error", error_text(error)}},
            failed.path + " cannot be copied: " + error_text(error)};
}

std::vector<WIN32_FIND_DATAW> entries(const std::wstring& pattern) {
    std::vector<WIN32_FIND_DATAW> found;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return found;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") {
            found.push_back(entry);
        }
    } while (::FindNextFileW(find, &entry) != 0);
    ::FindClose(find);
    return found;
}

// Held open by its live job, a staging folder cannot be opened without sharing; one that can
// is a dead job's. A link of our pattern is removed as a link, never followed.
void clear_leftovers(const std::wstring& dest) {
    std::vector<WIN32_FIND_DATAW> found =
        entries(dest + L"\\" + wide(std::string(jobs::short_staging_prefix)) + L"*");
    const std::vector<WIN32_FIND_DATAW> long_named =
        entries(dest + L"\\" + wide(std::string(jobs::staging_prefix)) + L"*");
    found.insert(found.end(), long_named.begin(), long_named.end());
    for (const WIN32_FIND_DATAW& entry : found) {
        // A pattern also matches short 8.3 names: the name itself is looked at.
        if (!jobs::is_staging_name(platform::narrow(entry.cFileName, CP_UTF8))) {
            continue;
        }
        const std::wstring path = dest + L"\\" + entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (::RemoveDirectoryW(path.c_str()) == 0) {
                ::DeleteFileW(path.c_str());
            }
            continue;
        }
        handle_guard probe(::CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
        if (!probe.valid()) {
            continue;
        }
        probe.close();
        platform::delete_child(std::filesystem::path(dest),
                               platform::narrow(entry.cFileName, CP_UTF8));
    }
}

struct command_result {
    std::optional<DWORD> start_error;
    DWORD exit_status = 0;
    std::string error_line;
    bool hung = false;    ///< ended by the runner after it showed no sign of work for the limit
    bool stopped = false; ///< ended because a stop was asked for
};

constexpr std::size_t kept_error_bytes = 4096;
// How often a quiet command is looked at for a stop, a hang and its remote.
constexpr std::chrono::milliseconds look_every{50};

// Keeps the end of a command's error output and has it stopped when a stop is asked for or
// `reachability` gives it up, or ended when it shows no sign of work in `staging` for the hang
// limit.
class command_signs : public platform::program_watch {
public:
    command_signs(const std::wstring& staging, copy_progress& progress,
                  const error_watch* reachability)
        : staging_(staging), progress_(progress), reachability_(reachability) {
        quiet = look_every;
    }
    void started(std::uintptr_t process) override {
        hang_.emplace(reinterpret_cast<HANDLE>(process), staging_, hang_limit());
    }
    // xcopy names each file it copies: a sign of work.
    void output(std::string_view /*gained*/) override { printed_ = true; }
    void errors(std::string_view gained) override {
        complained_ = true;
        given_up_ = given_up_ || (reachability_ != nullptr && (*reachability_)(gained));
        kept.append(gained);
        if (kept.size() > 2 * kept_error_bytes) {
            kept.erase(0, kept.size() - kept_error_bytes);
        }
    }
    bool stop(bool /*wrote*/) override {
        if (!complained_ && reachability_ != nullptr && (*reachability_)({})) {
            given_up_ = true;
        }
        const bool sign = printed_ || complained_;
        printed_ = complained_ = false;
        if (given_up_ || progress_.stop_asked()) {
            return true;
        }
        hung = hang_ && hang_->hung(sign);
        return hung;
    }
    std::string kept;
    bool hung = false;

private:
    std::wstring staging_;
    copy_progress& progress_;
    const error_watch* reachability_;
    std::optional<command_watch> hang_;
    bool printed_ = false;
    bool complained_ = false;
    bool given_up_ = false;
};

// `added_switches` are put after the command's own.
command_result run_command(const jobs::command& command, std::wstring_view added_switches,
                           const std::wstring& staging, copy_progress& progress,
                           const error_watch* reachability) {
    command_result result;
    command_signs signs(staging, progress, reachability);
    platform::program_start start;
    start.args = command.args;
    if (start.args.size() == 1) {
        start.args.front() += platform::narrow(std::wstring(added_switches), CP_UTF8);
    }
    start.window = command.style == jobs::window_style::hidden
                       ? platform::program_window::hidden
                       : platform::program_window::minimized;
    const platform::program_end end = platform::run_program(start, signs);
    if (end.start_error) {
        result.start_error = static_cast<DWORD>(*end.start_error);
        return result;
    }
    result.hung = signs.hung;
    result.stopped = end.stopped && !signs.hung;
    result.exit_status = signs.hung ? ERROR_TIMEOUT : static_cast<DWORD>(end.exit_status);
    result.error_line = platform::from_file_code_page(last_line(signs.kept));
    return result;
}

// Windows cannot exchange two folders: the old copy is put aside whole, the new one takes its
// name, and only then does the old one go; should the new one not move, the old one is put back.
// Each move is written through, so the new name is on the disk before the old copy goes.
std::optional<failure_reason> move_folder_into_place(const copy_job& job, const std::wstring& dest,
                                                     const std::wstring& staging) {
    const std::wstring final_path = dest + L"\\" + wide(job.final_name);
    const std::wstring aside = dest + L"\\" + wide(job.replaced_name());
    const bool had_old =
        ::GetFileAttributesW(final_path.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ::MoveFileExW(final_path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (::MoveFileExW(staging.c_str(), final_path.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD error = ::GetLastError();
        if (had_old) {
            ::MoveFileExW(aside.c_str(), final_path.c_str(), MOVEFILE_WRITE_THROUGH);
        }
        return not_named(job.final_name, error, "the copy");
    }
    ::SetFileAttributesW(final_path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (had_old) {
        platform::delete_child(std::filesystem::path(dest), job.replaced_name());
    }
    return std::nullopt;
}

// The one file the archiver made in the staging folder, under whatever name it gives it.
std::optional<failure_reason> archive_made(const std::wstring& staging, std::wstring& archive) {
    const std::vector<WIN32_FIND_DATAW> made = entries(staging + L"\\*");
    if (made.size() != 1) {
        const std::string count = std::to_string(made.size());
        return failure_reason{reason_kind::archive_missing,
                              {{"count", count}},
                              "the archiver left " + count + " files instead of one archive"};
    }
    if ((made.front().dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return failure_reason{
            reason_kind::archive_not_file, {}, "the archiver left something that is not a file"};
    }
    archive = staging + L"\\" + made.front().cFileName;
    return std::nullopt;
}

std::optional<failure_reason> move_archive_into_place(const copy_job& job, const std::wstring& dest,
                                                      const std::wstring& archive) {
    const std::wstring final_path = dest + L"\\" + wide(job.final_name);
    if (::MoveFileExW(archive.c_str(), final_path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        return not_named(job.final_name, ::GetLastError(), "the archive");
    }
    return std::nullopt;
}

// What the copy wrote, on the disk: every file of the staged tree flushed, and each folder where
// the file system lets a folder be flushed. Copies keep their sources' read-only attribute, and a
// read-only file cannot be opened for writing, so it is lifted for the flush and put back.
bool flush_tree(const std::wstring& folder) {
    bool flushed = true;
    for (const WIN32_FIND_DATAW& entry : entries(folder + L"\\*")) {
        const std::wstring path = folder + L"\\" + entry.cFileName;
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            continue;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            flushed = flush_tree(path) && flushed;
            continue;
        }
        const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (read_only) {
            ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
        }
        handle_guard file(::CreateFileW(
            path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        flushed = file.valid() && ::FlushFileBuffers(file.get()) != 0 && flushed;
        file.close();
        if (read_only) {
            ::SetFileAttributesW(path.c_str(), attributes);
        }
    }
    handle_guard self(::CreateFileW(folder.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (self.valid()) {
        ::FlushFileBuffers(self.get());
    }
    return flushed;
}

struct copied_tree {
    std::vector<std::string> unreadable; ///< source entries that cannot be read, or are gone
    bool readable_missing = false;       ///< a source file that can be read was not copied
};

bool is_folder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Every entry of the source folder `from` must stand in `to`. One that does not is one the
// system will not let be read, or that is gone; anything else that is missing is a failed copy.
// With `sizes`, a file of another size than its source's counts as missing too.
void check_copied(const std::wstring& from, const std::wstring& to, bool sizes, copied_tree& tree) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        tree.unreadable.push_back(platform::narrow(from, CP_UTF8));
        return;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring source = from + L"\\" + entry.cFileName;
        const std::wstring copy = to + L"\\" + entry.cFileName;
        const DWORD copied = ::GetFileAttributesW(copy.c_str());
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (!is_folder(copied)) {
                WIN32_FIND_DATAW inside{};
                const HANDLE listing = ::FindFirstFileW((source + L"\\*").c_str(), &inside);
                if (listing == INVALID_HANDLE_VALUE) {
                    tree.unreadable.push_back(platform::narrow(source, CP_UTF8));
                } else {
                    ::FindClose(listing);
                    tree.readable_missing = true;
                }
            } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                check_copied(source, copy, sizes, tree);
            }
            continue;
        }
        bool whole = copied != INVALID_FILE_ATTRIBUTES && !is_folder(copied);
        WIN32_FILE_ATTRIBUTE_DATA copy_data{};
        if (whole && sizes &&
            ::GetFileAttributesExW(copy.c_str(), GetFileExInfoStandard, &copy_data) != 0) {
            whole = copy_data.nFileSizeHigh == entry.nFileSizeHigh &&
                    copy_data.nFileSizeLow == entry.nFileSizeLow;
        }
        if (whole) {
            continue;
        }
        handle_guard probe(::CreateFileW(source.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (probe.valid()) {
            tree.readable_missing = true;
        } else {
            tree.unreadable.push_back(platform::narrow(source, CP_UTF8));
        }
    } while (::FindNextFileW(find, &entry) != 0);
    ::FindClose(find);
}

// xcopy is run with /c, going on past a file it cannot read, and its copy is then checked file by
// file: the files it did without when those are the only ones missing, or nothing when the copy
// failed. A copy that exited with an error must have every readable file at its size.
std::optional<std::vector<std::string>>
files_done_without(const copy_job& job, const std::wstring& staging, DWORD exit_status) {
    std::wstring source = wide(job.source);
    while (source.size() > 3 && source.back() == L'\\') {
        source.pop_back();
    }
    if (!is_folder(::GetFileAttributesW(source.c_str()))) {
        return std::nullopt;
    }
    copied_tree tree;
    check_copied(source, staging, exit_status != 0, tree);
    // A source folder that cannot be listed at all is no copy with errors but none.
    if (tree.readable_missing || (exit_status != 0 && tree.unreadable.empty()) ||
        (!tree.unreadable.empty() &&
         tree.unreadable.front() == platform::narrow(source, CP_UTF8))) {
        return std::nullopt;
    }
    return tree.unreadable;
}

// The archiver the task names is not where it says: told apart from a program that would not run.
bool archiver_not_found(const copy_job& job, DWORD start_error) {
    return job.kind == jobs::copy_kind::archive &&
           (start_error == ERROR_FILE_NOT_FOUND || start_error == ERROR_PATH_NOT_FOUND);
}

// The program a command line runs: its first word, or what its leading quotes hold.
std::string program_of(const jobs::command& command) {
    if (command.args.empty()) {
        return {};
    }
    const std::string& line = command.args.front();
    if (line.starts_with('"')) {
        return line.substr(1, line.find('"', 1) - 1);
    }
    return line.substr(0, line.find(' '));
}

// The journal's command is the line as it was run, with the switch the runner adds.
std::string as_run(const jobs::command& command, bool whole_folder) {
    return command.args.empty() ? std::string() : command.args.front() + (whole_folder ? "/c" : "");
}

// In words a user knows, naming the destination: the staging folder is ours, not theirs.
failure_reason staging_refused(const copy_job& job, DWORD error) {
    const std::string dest = "the destination folder " + job.destination_folder;
    std::string english;
    switch (error) {
    case ERROR_ACCESS_DENIED:
        english = dest + " is write-protected, or this user may not write in it: access denied " +
                  "(error 5)";
        break;
    case ERROR_WRITE_PROTECT:
        english = dest + " is on a write-protected disk (error 19)";
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        english = dest + " is on a full disk (" + error_text(error) + ")";
        break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        english = dest + " already holds the staging name " + job.staging_name() +
                  " of this job, which it would have made alone (" + error_text(error) + ")";
        break;
    default:
        english = dest + " cannot be written in: the staging folder " + job.staging_name() +
                  " cannot be made (" + error_text(error) + ")";
    }
    return {reason_kind::staging_refused,
            {{"folder", job.destination_folder},
             {"staging", job.staging_name()},
             {"cause", cause_of(error)},
             {"error", error_text(error)}},
            std::move(english)};
}

// A command's outcome when the copy cannot go on after it: hung, not started, failed, or a
// folder copy that lacks readable files.
job_outcome command_failure(const copy_job& job, const jobs::command& command,
                            const command_result& result, bool whole_folder) {
    const std::string program = program_of(command);
    job_outcome outcome;
    if (result.hung) {
        const std::string seconds = std::to_string(hang_limit().count());
        outcome = failure(job, {reason_kind::command_hung,
                                {{"program", program}, {"seconds", seconds}},
                                "the command hung: it showed no sign of work for " + seconds +
                                    " s and was ended"});
    } else {
        const std::string status = std::to_string(result.exit_status);
        outcome = failure(
            job, result.start_error ? failure_reason{archiver_not_found(job, *result.start_error)
                                                         ? reason_kind::archiver_missing
                                                         : reason_kind::command_not_started,
                                                     {{"program", program},
                                                      {"error", error_text(*result.start_error)}},
                                                     "the command could not be started: " +
                                                         error_text(*result.start_error)}
                 : result.exit_status != 0
                     ? failure_reason{reason_kind::command_failed,
                                      {{"program", program},
                                       {"status", status},
                                       {"line", result.error_line}},
                                      "the command exited with status " + status}
                     : failure_reason{reason_kind::copy_incomplete,
                                      {{"program", program}},
                                      "the copy lacks files of the source that can be read"});
        outcome.state = result.start_error ? job_state::not_started : job_state::failed;
    }
    outcome.command = as_run(command, whole_folder);
    outcome.exit_status = static_cast<int>(result.exit_status);
    outcome.error_line = result.error_line;
    return outcome;
}

// The staging folder is held open by its path's handle while the job lives: a live job's
// cannot then be taken for a dead one's.
class windows_staging : public copy_staging {
public:
    windows_staging(const copy_job& job, std::filesystem::path jobs_folder)
        : job_(job), jobs_folder_(std::move(jobs_folder)), dest_(wide(job.destination_folder)) {
        while (dest_.size() > 3 && dest_.back() == L'\\') {
            dest_.pop_back();
        }
        if (!dest_.empty() && dest_.back() == L'\\') {
            dest_.pop_back(); // a drive's root: "D:" joined with "\name"
        }
        staging_ = dest_ + L"\\" + wide(job.staging_name());
    }

    std::optional<failure_reason> make() override {
        const DWORD attributes = ::GetFileAttributesW((dest_ + L"\\").c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            const bool missing = attributes == INVALID_FILE_ATTRIBUTES;
            if (const std::optional<std::string> drive =
                    platform::absent_drive(job_.destination_folder);
                missing && drive) {
                return jobs::drive_missing(*drive, job_.destination_folder);
            }
            return failure_reason{missing ? reason_kind::destination_missing
                                          : reason_kind::destination_not_folder,
                                  {{"folder", job_.destination_folder}},
                                  "the destination folder " + job_.destination_folder +
                                      (missing ? " does not exist" : " is not a folder")};
        }
        clear_leftovers(dest_);
        // Past Windows' path limit xcopy fails midway or crashes: refused before anything is
        // made.
        if (std::optional<failure_reason> too_long = path_past_limit(job_, dest_)) {
            return too_long;
        }
        // Fails when anything is there already, a planted link included.
        if (::CreateDirectoryW(staging_.c_str(), nullptr) == 0) {
            return staging_refused(job_, ::GetLastError());
        }
        made_ = true;
        held_ = ::CreateFileW(staging_.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        ::SetFileAttributesW(staging_.c_str(), FILE_ATTRIBUTE_HIDDEN);
        return std::nullopt;
    }

    ~windows_staging() override { let_go(); }
    windows_staging(const windows_staging&) = delete;
    windows_staging& operator=(const windows_staging&) = delete;

    std::filesystem::path path() const override { return std::filesystem::path(staging_); }

    staged_fill fill(copy_progress& progress, const error_watch* watch) override {
        staged_fill filled;
        const bool whole_folder = job_.kind == jobs::copy_kind::folder;
        if (std::optional<failure_reason> refused =
                unreadable_rules(job_, platform::platform_profile::windows)) {
            filled.ended = failure(job_, std::move(*refused));
            return filled;
        }
        linked_ = fill_linked(job_, dest_, staging_, jobs_folder_);
        if (linked_ && linked_->error) {
            filled.ended = failure(job_, fill_failed(*linked_->error));
            return filled;
        }
        if (linked_) {
            filled.done_without = linked_->unreadable;
            filled.left_out_files = linked_->left_out_files;
            return filled;
        }
        for (const jobs::command& command : job_.commands) {
            if (progress.stop_asked()) {
                filled.ended = stopped(job_);
                return filled;
            }
            const command_result result =
                run_command(command, whole_folder ? L"/c" : L"", staging_, progress, watch);
            if (result.stopped) {
                filled.ended = stopped(job_);
                return filled;
            }
            std::optional<std::vector<std::string>> unread;
            if (whole_folder && !result.start_error && !result.hung) {
                unread = files_done_without(job_, staging_, result.exit_status);
            }
            if (unread) {
                filled.done_without.insert(filled.done_without.end(), unread->begin(),
                                           unread->end());
            } else if (result.hung || result.start_error || result.exit_status != 0 ||
                       whole_folder) {
                filled.ended = command_failure(job_, command, result, whole_folder);
                return filled;
            }
        }
        return filled;
    }

    std::optional<failure_reason> settle(std::optional<jobs::link_counts>& counts) override {
        if (linked_ && linked_->linked) {
            counts = linked_->counts;
        }
        return std::nullopt;
    }

    std::optional<failure_reason> archive_made(std::string& name) override {
        std::wstring archive;
        if (std::optional<failure_reason> none = runner::archive_made(staging_, archive)) {
            return none;
        }
        name = platform::narrow(archive.substr(staging_.size() + 1), CP_UTF8);
        return std::nullopt;
    }

    // A linked copy flushed what it copied.
    std::optional<failure_reason> flush() override {
        if (linked_ || flush_tree(staging_)) {
            return std::nullopt;
        }
        return failure_reason{reason_kind::not_flushed,
                              {{"cause", std::string(jobs::cause_other)}},
                              "the copy cannot be written to the disk"};
    }

    std::optional<std::string> identity(const std::string& archive) const override {
        return platform::entry_identity(std::filesystem::path(archive_path(archive)));
    }

    std::optional<failure_reason> move_into_place(const std::string& archive) override {
        if (std::optional<failure_reason> not_moved =
                archive.empty() ? move_folder_into_place(job_, dest_, staging_)
                                : move_archive_into_place(job_, dest_, archive_path(archive))) {
            return not_moved;
        }
        let_go();
        if (!archive.empty()) {
            ::RemoveDirectoryW(staging_.c_str());
        }
        return std::nullopt;
    }

    void remove() override {
        let_go();
        if (made_) {
            platform::delete_child(std::filesystem::path(dest_), job_.staging_name());
        }
    }

private:
    std::wstring archive_path(const std::string& archive) const {
        return archive.empty() ? staging_ : staging_ + L"\\" + wide(archive);
    }
    // A folder held open could be neither removed nor renamed.
    void let_go() {
        if (held_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(held_);
            held_ = INVALID_HANDLE_VALUE;
        }
    }

    const copy_job& job_;
    std::filesystem::path jobs_folder_;
    std::wstring dest_;
    std::wstring staging_;
    HANDLE held_ = INVALID_HANDLE_VALUE;
    bool made_ = false;
    std::optional<linked_fill> linked_;
};

} // namespace

std::unique_ptr<copy_staging> local_staging(const copy_job& job,
                                            const std::filesystem::path& jobs_folder) {
    return std::make_unique<windows_staging>(job, jobs_folder);
}

} // namespace telmaris::runner
