#include "jobs/copy_overlap.h"
#include "platform/file_ops.h"
#include "platform/handle_guard_win.h"
#include "platform/program_run.h"
#include "platform/wide_text_win.h"
#include "runner/command_watch_win.h"
#include "runner/copy_outcomes.h"
#include "runner/copy_progress.h"
#include "runner/linked_copy_win.h"
#include "runner/path_limit_win.h"
#include "runner/run_copy.h"

#include <chrono>
#include <ctime>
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

} // namespace

job_outcome run_copy(const copy_job& job, const std::filesystem::path& jobs_folder,
                     std::int64_t started, const error_watch* watch) {
    // Checked again here: a copy swapped in on, in or around its source would replace it.
    if (const std::optional<failure_reason> overlap = jobs::copy_overlap_refusal(job)) {
        return failure(job, *overlap);
    }
    std::wstring dest = wide(job.destination_folder);
    while (dest.size() > 3 && dest.back() == L'\\') {
        dest.pop_back();
    }
    if (!dest.empty() && dest.back() == L'\\') {
        dest.pop_back(); // a drive's root: "D:" joined with "\name"
    }
    const DWORD attributes = ::GetFileAttributesW((dest + L"\\").c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const bool missing = attributes == INVALID_FILE_ATTRIBUTES;
        if (const std::optional<std::string> drive = platform::absent_drive(job.destination_folder);
            missing && drive) {
            return failure(job, jobs::drive_missing(*drive, job.destination_folder));
        }
        return failure(
            job, {missing ? reason_kind::destination_missing : reason_kind::destination_not_folder,
                  {{"folder", job.destination_folder}},
                  "the destination folder " + job.destination_folder +
                      (missing ? " does not exist" : " is not a folder")});
    }
    clear_leftovers(dest);
    // Past Windows' path limit xcopy fails midway or crashes: refused before anything is made.
    if (const std::optional<failure_reason> too_long = path_past_limit(job, dest)) {
        return failure(job, *too_long);
    }
    const std::wstring staging = dest + L"\\" + wide(job.staging_name());
    // Fails when anything is there already, a planted link included.
    if (::CreateDirectoryW(staging.c_str(), nullptr) == 0) {
        return failure(job, staging_refused(job, ::GetLastError()));
    }
    handle_guard held(::CreateFileW(
        staging.c_str(), FILE_LIST_DIRECTORY,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    ::SetFileAttributesW(staging.c_str(), FILE_ATTRIBUTE_HIDDEN);
    copy_progress progress(jobs_folder, job.id, platform::to_path(job.source),
                           std::filesystem::path(staging), started,
                           job.kind == jobs::copy_kind::archive);
    // A folder its measure still has open could be neither removed nor renamed.
    const auto remove_staging = [&] {
        progress.end();
        held.close();
        platform::delete_child(std::filesystem::path(dest), job.staging_name());
    };
    const bool whole_folder = job.kind == jobs::copy_kind::folder;
    std::optional<linked_fill> linked = fill_linked(job, dest, staging, jobs_folder);
    if (linked && linked->error) {
        remove_staging();
        return failure(job, fill_failed(*linked->error));
    }
    std::vector<std::string> done_without =
        linked ? linked->unreadable : std::vector<std::string>{};
    const std::vector<jobs::command> commands =
        linked ? std::vector<jobs::command>{} : job.commands;
    for (const jobs::command& command : commands) {
        if (progress.stop_asked()) {
            remove_staging();
            return stopped(job);
        }
        const command_result result =
            run_command(command, whole_folder ? L"/c" : L"", staging, progress, watch);
        if (result.stopped) {
            remove_staging();
            return stopped(job);
        }
        if (result.hung) {
            remove_staging();
            const std::string seconds = std::to_string(hang_limit().count());
            job_outcome outcome =
                failure(job, {reason_kind::command_hung,
                              {{"program", program_of(command)}, {"seconds", seconds}},
                              "the command hung: it showed no sign of work for " + seconds +
                                  " s and was ended"});
            outcome.command = as_run(command, whole_folder);
            outcome.exit_status = static_cast<int>(result.exit_status);
            outcome.error_line = result.error_line;
            return outcome;
        }
        std::optional<std::vector<std::string>> unread;
        if (whole_folder && !result.start_error) {
            unread = files_done_without(job, staging, result.exit_status);
        }
        if (unread) {
            done_without.insert(done_without.end(), unread->begin(), unread->end());
        } else if (result.start_error || result.exit_status != 0 || whole_folder) {
            remove_staging();
            const std::string program = program_of(command);
            const std::string status = std::to_string(result.exit_status);
            job_outcome outcome = failure(
                job, result.start_error
                         ? failure_reason{archiver_not_found(job, *result.start_error)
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
            outcome.command = as_run(command, whole_folder);
            outcome.exit_status = static_cast<int>(result.exit_status);
            outcome.error_line = result.error_line;
            return outcome;
        }
    }
    progress.end();
    const bool archive = job.kind == jobs::copy_kind::archive;
    std::wstring archive_path;
    if (const std::optional<failure_reason> no_archive =
            archive ? archive_made(staging, archive_path) : std::nullopt) {
        remove_staging();
        return failure(job, *no_archive);
    }
    // Only a copy on the disk may take an old copy's place; a linked one flushed what it copied.
    if (!linked && !flush_tree(staging)) {
        remove_staging();
        return failure(job, {reason_kind::not_flushed,
                             {{"cause", std::string(jobs::cause_other)}},
                             "the copy cannot be written to the disk"});
    }
    // Durable before the rename, the note lets a runner killed after it be credited.
    const std::optional<std::string> identity =
        platform::entry_identity(std::filesystem::path(archive ? archive_path : staging));
    jobs::renaming_note note{success(job, done_without), identity.value_or("")};
    if (linked) {
        note.outcome.linked = linked->counts;
    }
    note.outcome.started = started;
    note.outcome.ended = static_cast<std::int64_t>(std::time(nullptr));
    if (!identity || !jobs::write_renaming_note(jobs_folder, note)) {
        remove_staging();
        const std::string folder = platform::path_text(jobs_folder);
        return failure(job, {reason_kind::note_unwritable,
                             {{"folder", folder}},
                             "the job's note cannot be written in " + folder});
    }
    const std::optional<failure_reason> not_moved =
        archive ? move_archive_into_place(job, dest, archive_path)
                : move_folder_into_place(job, dest, staging);
    if (not_moved) {
        remove_staging();
        return failure(job, *not_moved);
    }
    held.close();
    if (archive) {
        ::RemoveDirectoryW(staging.c_str());
    }
    job_outcome made = success(job, std::move(done_without));
    made.linked = note.outcome.linked;
    return made;
}

} // namespace telmaris::runner
