#include "runner/run_restore.h"

#include "jobs/copy_job.h"
#include "jobs/job_files.h"
#include "jobs/job_progress.h"
#include "jobs/remote_destination.h"
#include "platform/entry_move.h"
#include "platform/file_ops.h"
#include "runner/compare_trees.h"
#include "runner/copy_staging.h"
#include "runner/program_run.h"
#include "runner/reachability_watch.h"
#include "runner/run_copy.h"
#include "taskstore/clock.h"
#include "taskstore/copy_commands.h"
#include "taskstore/run_journal.h"
#include "tools/rclone_steps.h"
#include "tools/remote_reading.h"

#include <system_error>

namespace telmaris::runner {
namespace {

using jobs::failure_reason;
using jobs::reason_kind;
using jobs::restore_action;
using jobs::restore_job;
using jobs::restore_result;
using platform::platform_profile;
using tools::archive_entry;
using tools::compare_args;
using tools::compared_differences;
using tools::fetch_args;
using tools::fetch_folder_args;
using tools::parse_archive_listing;
using tools::rclone_args;
using tools::rclone_failure;
using tools::rclone_given_up;
using tools::remote_difference;

// Past this many, a check's result names no more of the files that differ.
constexpr std::size_t named_differences = 5;

std::string joined(const std::string& folder, const std::string& name) {
    return platform::with_trailing_separator(folder, platform::native_profile()) + name;
}

// What fills the staging folder: the entry copied under its own name, or the archive extracted
// whole or in part.
jobs::command fill_command(const restore_job& job, const std::string& staging) {
    const platform_profile profile = platform::native_profile();
    if (!job.seven_zip.empty()) {
        return taskstore::extract_command(job.seven_zip, job.copy_path, job.entry, staging,
                                          profile);
    }
    std::error_code error;
    const bool folder = std::filesystem::is_directory(platform::to_path(job.entry), error);
    return taskstore::restore_copy_command(job.entry, folder, staging, job.name, profile);
}

// Where the restored entry lies inside the staging folder: under its own name, or under its
// path inside the archive.
std::filesystem::path made_entry(const restore_job& job, const std::filesystem::path& staging) {
    if (job.seven_zip.empty() || job.entry.empty()) {
        return staging / platform::to_path(job.name);
    }
    return staging / platform::to_path(job.entry);
}

// The copy step's own reason, its English naming the command and its last error line.
failure_reason failure_of(const jobs::job_outcome& outcome) {
    failure_reason why = outcome.reason;
    if (!outcome.command.empty()) {
        why.english += ": " + outcome.command;
    }
    if (!outcome.error_line.empty()) {
        why.english += ": " + outcome.error_line;
    }
    return why;
}

// A copy at a remote as rclone reads it: the copy and the entry put back, or nothing when the
// job names them in a form rclone could misread or the entry lies outside the copy.
struct remote_copy {
    std::string rclone;
    std::string copy;  ///< the copy, as rclone takes it
    std::string entry; ///< the entry put back or checked, as rclone takes it
    std::string name;  ///< the copy's own name, the archive's once fetched
};

std::optional<remote_copy> remote_copy_of(const restore_job& job, const std::string& rclone) {
    const std::optional<jobs::remote_place> copy = jobs::remote_place_of(job.copy_path);
    const std::string& entry_path = job.seven_zip.empty() ? job.entry : job.copy_path;
    const std::optional<jobs::remote_place> entry = jobs::remote_place_of(entry_path);
    const auto slash = job.copy_path.rfind('/');
    if (!copy || !entry || slash == std::string::npos ||
        (entry_path != job.copy_path && !entry_path.starts_with(job.copy_path + '/'))) {
        return std::nullopt;
    }
    return remote_copy{rclone, jobs::rclone_target(*copy), jobs::rclone_target(*entry),
                       job.copy_path.substr(slash + 1)};
}

failure_reason not_valid(const restore_job& job) {
    return {reason_kind::remote_not_valid,
            {{"folder", job.copy_path}},
            "the remote copy " + job.copy_path + " could be misread by rclone"};
}

// rclone run as a command of the copy steps: its arguments as they are, or on Windows one line.
jobs::command rclone_command_of(const std::string& rclone, const rclone_args& args) {
    if (platform::native_profile() == platform_profile::windows) {
        return {{command_line(rclone, args)}, jobs::window_style::hidden};
    }
    jobs::command run{{rclone}, jobs::window_style::hidden};
    run.args.insert(run.args.end(), args.begin(), args.end());
    return run;
}

// The remote entry fetched by rclone to the local path `to`, inside a staging folder; a folder
// with its empty folders.
jobs::command fetch_command(const remote_copy& remote, const std::string& from,
                            const std::string& to, bool folder = false) {
    return rclone_command_of(remote.rclone,
                             folder ? fetch_folder_args(from, to) : fetch_args(from, to));
}

failure_reason rclone_not_started(const std::string& rclone, const std::string& error) {
    return {reason_kind::rclone_missing,
            {{"program", rclone}, {"error", error}},
            "rclone " + rclone + " could not be started: " + error};
}

// rclone's fetch watched as a copy to a remote is: it would go on for hours against a remote
// that stopped answering.
class watched_fetch {
public:
    watched_fetch() = default;
    watched_fetch(const watched_fetch&) = delete;
    watched_fetch& operator=(const watched_fetch&) = delete;

    /// The watch for the copy steps of a restore from a remote; none for a local one.
    const error_watch* of(bool remote) { return remote ? &watch_ : nullptr; }
    bool given_up() const { return given_up_; }

private:
    reachability_watch reachability_;
    bool given_up_ = false;
    const error_watch watch_ = [this](std::string_view gained) {
        given_up_ = reachability_.feed(gained, reachability_watch::clock::now());
        return given_up_;
    };
};

// The copy steps' reason, told as rclone's own when rclone's fetch was the step that failed.
failure_reason fetch_failure_of(const jobs::job_outcome& outcome, const jobs::command& fetch,
                                const remote_copy& remote) {
    if (outcome.reason.field("program") != fetch.args.front()) {
        return failure_of(outcome);
    }
    if (outcome.reason.kind == reason_kind::command_not_started) {
        return rclone_not_started(remote.rclone, outcome.reason.field("error"));
    }
    return rclone_failure(outcome.exit_status, outcome.error_line, remote.copy);
}

// A restore's naming: the entry inside the staging folder moved once to its name, never replacing
// what stands there, its `.restoring` note written just before. What the user agreed to replace is
// set aside first, and put back when the move fails.
class restore_naming : public staging_naming {
public:
    restore_naming(const std::filesystem::path& jobs_folder, const restore_job& job,
                   bool may_replace)
        : jobs_folder_(jobs_folder), job_(job), may_replace_(may_replace) {}

    /// Whether what stood under the name was set aside by the move.
    bool replaced() const { return replaced_; }

    std::optional<failure_reason> take(copy_staging& staging, const jobs::job_outcome& /*made*/,
                                       const std::string& /*archive*/) override {
        const std::filesystem::path entry = made_entry(job_, staging.path());
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(entry, error))) {
            const std::string made_text = platform::path_text(entry);
            return failure_reason{reason_kind::nothing_restored,
                                  {{"path", made_text}},
                                  "nothing was restored: " + made_text + " was not made"};
        }
        const std::filesystem::path folder = platform::to_path(job_.target_folder);
        const std::filesystem::path target = folder / platform::to_path(job_.name);
        const std::string target_text = joined(job_.target_folder, job_.name);
        // Looked at again: what the user agreed to replace may have gone meanwhile. A name that
        // appeared after the question is nobody's to replace: the move below refuses it.
        const bool replaces =
            job_.action != restore_action::restore_in_place && may_replace_ &&
            std::filesystem::exists(std::filesystem::symlink_status(target, error));
        if (replaces && !platform::rename_child(folder, job_.name, job_.aside_name)) {
            return failure_reason{reason_kind::target_not_replaceable,
                                  {{"path", target_text}},
                                  target_text + " cannot be replaced"};
        }
        const auto put_back = [&] {
            if (replaces) {
                platform::rename_child(folder, job_.aside_name, job_.name);
            }
        };
        // Who the restored entry is, so that a runner killed after the move is known to have
        // restored it.
        const std::optional<std::string> identity = platform::entry_identity(entry);
        if (!identity || !platform::replace_file_whole(
                             jobs::restore_note_path(jobs_folder_, job_.id), *identity)) {
            put_back();
            const std::string jobs_text = platform::path_text(jobs_folder_);
            return failure_reason{reason_kind::note_unwritable,
                                  {{"folder", jobs_text}},
                                  "the job's note cannot be written in " + jobs_text};
        }
        if (!platform::move_entry_no_replace(entry, target)) {
            put_back();
            return failure_reason{
                reason_kind::target_appeared,
                {{"path", target_text}},
                target_text + " appeared meanwhile and is not replaced, or cannot be written"};
        }
        platform::flush_folder(folder);
        replaced_ = replaces;
        return std::nullopt;
    }

private:
    const std::filesystem::path& jobs_folder_;
    const restore_job& job_;
    bool may_replace_;
    bool replaced_ = false;
};

// The copy steps of a restore or a check, their staging described as a restore's.
jobs::copy_job staged_restore(const restore_job& job, const std::string& folder) {
    jobs::copy_job copy;
    copy.id = job.id;
    copy.origin = jobs::job_origin::run_now;
    copy.item = job.item;
    copy.destination = job.destination;
    copy.destination_folder = folder;
    copy.kind = jobs::copy_kind::restore;
    return copy;
}

// The entry made in a staging folder of the target folder by the job runner's own copy steps
// (fresh staging, flush), then moved to its name without replacing anything. From a remote,
// rclone fetches it into the staging folder; a remote archive is fetched there whole and
// extracted beside itself.
restore_result restore(const std::filesystem::path& jobs_folder, const restore_job& job,
                       std::int64_t started, const std::string& rclone) {
    const bool remote = jobs::is_remote_destination(job.copy_path);
    const std::optional<remote_copy> fetched = remote ? remote_copy_of(job, rclone) : std::nullopt;
    if (remote && !fetched) {
        return jobs::restore_failure(job, not_valid(job));
    }
    const std::filesystem::path folder = platform::to_path(job.target_folder);
    const std::filesystem::path target = folder / platform::to_path(job.name);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        if (const std::optional<std::string> drive = platform::absent_drive(job.target_folder)) {
            return jobs::restore_failure(job, jobs::drive_missing(*drive, job.target_folder));
        }
        return jobs::restore_failure(
            job, {reason_kind::target_folder_missing,
                  {{"folder", job.target_folder}},
                  "the folder " + job.target_folder + " to restore into does not exist"});
    }
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(target, error));
    const std::string target_text = joined(job.target_folder, job.name);
    // What the user agreed to replace is set aside beside it, never deleted.
    const bool may_replace =
        job.replace && jobs::is_plain_name(job.aside_name, platform::native_profile());
    if (present && job.action == restore_action::restore_to && !may_replace) {
        return jobs::restore_failure(job, {reason_kind::restore_target_exists,
                                           {{"path", target_text}},
                                           target_text + " already exists and is not replaced"});
    }
    const bool set_aside = job.action == restore_action::restore_in_place && present;
    if (set_aside && !platform::rename_child(folder, job.name, job.aside_name)) {
        return jobs::restore_failure(
            job, {reason_kind::source_not_set_aside,
                  {{"path", target_text}, {"name", job.aside_name}},
                  "the source " + target_text + " cannot be renamed to " + job.aside_name});
    }

    jobs::copy_job copy = staged_restore(job, job.target_folder);
    // A remote copy lies on no path of this machine a restore could land on.
    copy.source = remote ? std::string() : job.seven_zip.empty() ? job.entry : job.copy_path;
    copy.final_name = job.name;
    copy.copy_path = target_text;
    const std::string staging = joined(job.target_folder, copy.staging_name());
    if (!remote) {
        copy.commands = {fill_command(job, staging)};
    } else if (job.seven_zip.empty()) {
        // A folder copy's whole content is a folder for certain; an entry inside is one when the
        // listing it was picked from said so.
        copy.commands = {fetch_command(*fetched, fetched->entry, joined(staging, job.name),
                                       job.folder || fetched->entry == fetched->copy)};
    } else {
        restore_job extracted = job;
        extracted.copy_path = joined(staging, fetched->name);
        copy.commands = {fetch_command(*fetched, fetched->copy, extracted.copy_path),
                         fill_command(extracted, staging)};
    }
    watched_fetch fetch;
    restore_naming naming(jobs_folder, job, may_replace);
    const jobs::job_outcome made = run_copy(copy, jobs_folder, started, fetch.of(remote), &naming);
    if (made.state == jobs::job_state::succeeded) {
        return jobs::restore_success(job, set_aside || naming.replaced());
    }
    if (set_aside) {
        platform::rename_child(folder, job.aside_name, job.name);
    }
    if (fetch.given_up()) {
        return jobs::restore_failure(
            job, rclone_given_up(made.exit_status, made.error_line, fetched->copy));
    }
    return jobs::restore_failure(
        job, remote ? fetch_failure_of(made, copy.commands.front(), *fetched) : failure_of(made));
}

// A check's result from the differences it found.
restore_result differences_found(const restore_job& job,
                                 const std::vector<tree_difference>& differences) {
    restore_result result = jobs::restore_failure(job, {});
    result.checked = true;
    result.succeeded = differences.empty();
    result.differing = static_cast<int>(differences.size());
    for (std::size_t k = 0; k < differences.size() && k < named_differences; ++k) {
        result.first_differing.push_back(differences[k].path + " (" + differences[k].why + ")");
    }
    return result;
}

restore_result not_compared(const restore_job& job, const std::string& path,
                            const std::string& error) {
    return jobs::restore_failure(job, {reason_kind::copy_not_compared,
                                       {{"path", path}, {"error", error}},
                                       "the copy could not be compared: " + path + ": " + error});
}

// A tested archive held against the source by its program's listing of it.
restore_result compare_archive(const restore_job& job, const std::string& archive) {
    const program_run listed =
        run_program(job.seven_zip, {"l", "-slt", "-sccUTF-8", "--", archive});
    if (listed.start_error || listed.exit_status != 0) {
        return not_compared(job, archive,
                            listed.start_error ? *listed.start_error
                                               : "its listing ended with status " +
                                                     std::to_string(listed.exit_status));
    }
    const std::vector<archive_entry> entries =
        parse_archive_listing(listed.output, platform::path_separator(platform::native_profile()));
    try {
        // The archiver was handed the source's path: its entries lie under the source's name.
        const std::filesystem::path source = platform::to_path(job.source);
        const std::u8string top = source.filename().u8string();
        return differences_found(job, compare_with_archive(source, entries,
                                                           std::string(top.begin(), top.end()),
                                                           job.compare_all));
    } catch (const std::filesystem::filesystem_error& failure) {
        return not_compared(job, platform::path_text(failure.path1()), failure.code().message());
    }
}

// A check's naming: the tested archive takes no name, it is held against the source where it lies.
class archive_comparing : public staging_naming {
public:
    archive_comparing(const restore_job& job, const std::optional<remote_copy>& fetched)
        : job_(job), fetched_(fetched) {}

    restore_result compared;

    std::optional<failure_reason> take(copy_staging& staging, const jobs::job_outcome& /*made*/,
                                       const std::string& /*archive*/) override {
        // A whole archive is not yet a copy of the source: its entries are held against it.
        compared = compare_archive(
            job_, fetched_ ? platform::path_text(staging.path() / platform::to_path(fetched_->name))
                           : job_.copy_path);
        return std::nullopt;
    }

private:
    const restore_job& job_;
    const std::optional<remote_copy>& fetched_;
};

// An archive is tested by its own program, run as a copy's command in a staging folder of the
// jobs folder, so that nothing is made beside the archive; a remote archive is fetched into that
// folder first.
restore_result test_archive(const std::filesystem::path& jobs_folder, const restore_job& job,
                            std::int64_t started, const std::string& rclone) {
    const bool remote = jobs::is_remote_destination(job.copy_path);
    const std::optional<remote_copy> fetched = remote ? remote_copy_of(job, rclone) : std::nullopt;
    if (remote && !fetched) {
        return jobs::restore_failure(job, not_valid(job));
    }
    jobs::copy_job test = staged_restore(job, platform::path_text(jobs_folder));
    test.source = remote ? std::string() : job.copy_path;
    test.final_name =
        remote ? fetched->name : platform::path_text(platform::to_path(job.copy_path).filename());
    test.copy_path = joined(test.destination_folder, test.final_name);
    const std::string archive =
        remote ? joined(joined(test.destination_folder, test.staging_name()), fetched->name)
               : job.copy_path;
    if (remote) {
        test.commands.push_back(fetch_command(*fetched, fetched->copy, archive));
    }
    test.commands.push_back(
        taskstore::archive_test_command(job.seven_zip, archive, platform::native_profile()));
    watched_fetch fetch;
    archive_comparing comparing(job, fetched);
    const jobs::job_outcome tested =
        run_copy(test, jobs_folder, started, fetch.of(remote), &comparing);
    if (tested.state == jobs::job_state::succeeded) {
        platform::delete_child(jobs_folder, test.staging_name());
        return comparing.compared;
    }
    if (fetch.given_up()) {
        return jobs::restore_failure(
            job, rclone_given_up(tested.exit_status, tested.error_line, fetched->copy));
    }
    if (remote && tested.reason.field("program") == test.commands.front().args.front()) {
        return jobs::restore_failure(job,
                                     fetch_failure_of(tested, test.commands.front(), *fetched));
    }
    failure_reason why = failure_of(tested);
    // Only the tester's own verdict says the archive is damaged; a tester that did not start or
    // hung made no check.
    if (tested.reason.kind != reason_kind::command_failed) {
        why.english = "the archive could not be tested: " + why.english;
        return jobs::restore_failure(job, std::move(why));
    }
    restore_result result = jobs::restore_failure(job, {reason_kind::archive_damaged,
                                                        {{"archive", job.copy_path},
                                                         {"status", tested.reason.field("status")},
                                                         {"line", tested.reason.field("line")}},
                                                        "the archive is damaged: " + why.english});
    result.checked = true;
    return result;
}

restore_result compare_folder(const restore_job& job) {
    restore_result result = jobs::restore_failure(job, {});
    try {
        result =
            differences_found(job, compare_trees(platform::to_path(job.source),
                                                 platform::to_path(job.entry), job.compare_all));
    } catch (const std::filesystem::filesystem_error& failure) {
        result = jobs::restore_failure(
            job,
            {reason_kind::copy_not_compared,
             {{"path", platform::path_text(failure.path1())}, {"error", failure.code().message()}},
             std::string("the copy could not be compared: ") + failure.what()});
    }
    return result;
}

// A remote copy compared by rclone with its source: sizes, and hashes where the remote has them.
restore_result compare_remote(const restore_job& job, const std::string& rclone) {
    const std::optional<remote_copy> remote = remote_copy_of(job, rclone);
    if (!remote) {
        return jobs::restore_failure(job, not_valid(job));
    }
    const program_run run = run_rclone_watched(rclone, compare_args(job.source, remote->entry));
    if (run.start_error) {
        return jobs::restore_failure(job, rclone_not_started(rclone, *run.start_error));
    }
    if (run.given_up) {
        return jobs::restore_failure(job,
                                     rclone_given_up(run.exit_status, run.errors, remote->copy));
    }
    const std::vector<remote_difference> differences = compared_differences(run.output);
    if (differences.empty() && run.exit_status != 0) {
        return jobs::restore_failure(job,
                                     rclone_failure(run.exit_status, run.errors, remote->copy));
    }
    restore_result result = jobs::restore_failure(job, {});
    result.checked = true;
    result.succeeded = differences.empty();
    result.differing = static_cast<int>(differences.size());
    for (std::size_t k = 0; k < differences.size() && k < named_differences; ++k) {
        result.first_differing.push_back(differences[k].path + " (" + differences[k].why + ")");
    }
    return result;
}

std::string check_words(const restore_result& result) {
    if (!result.checked) {
        return "could not check: " + jobs::reason_detail(result.failure, result.reason);
    }
    if (result.succeeded) {
        return "same";
    }
    if (result.differing == 0) {
        return "differs: " + jobs::reason_detail(result.failure, result.reason);
    }
    std::string words = "differs: " + std::to_string(result.differing) + " files";
    for (const std::string& path : result.first_differing) {
        words += (&path == &result.first_differing.front() ? ": " : ", ") + path;
    }
    return words;
}

taskstore::journal_entry journal_entry_of(const restore_job& job, const restore_result& result) {
    taskstore::journal_entry entry;
    entry.item = job.item;
    entry.destination = job.destination;
    entry.source = job.action == restore_action::check ? job.source
                   : job.entry.empty()                 ? job.copy_path
                                                       : job.entry;
    entry.copy_path = job.copy_path;
    if (job.action == restore_action::check) {
        entry.event = taskstore::journal_event::copy_checked;
        entry.detail = check_words(result);
    } else if (result.succeeded) {
        entry.event = taskstore::journal_event::copy_restored;
        entry.detail =
            "restored to " + result.restored_path +
            (result.set_aside_as.empty() ? std::string()
                                         : (job.action == restore_action::restore_in_place
                                                ? ", the source set aside as "
                                                : ", what stood there set aside as ") +
                                               result.set_aside_as);
    } else {
        entry.event = taskstore::journal_event::restore_failed;
        entry.detail = jobs::reason_detail(result.failure, result.reason);
    }
    return entry;
}

} // namespace

int run_restore(const std::filesystem::path& jobs_folder, const restore_job& job,
                std::int64_t started, const std::string& rclone) {
    restore_result result;
    if (job.action != restore_action::check) {
        result = restore(jobs_folder, job, started, rclone);
    } else if (!job.seven_zip.empty()) {
        result = test_archive(jobs_folder, job, started, rclone);
    } else if (jobs::is_remote_destination(job.copy_path)) {
        result = compare_remote(job, rclone);
    } else {
        result = compare_folder(job);
    }
    if (job.action == restore_action::check && result.checked && !result.succeeded &&
        result.reason.empty()) {
        result.reason = check_words(result);
    }
    const taskstore::system_clock clock;
    taskstore::run_journal(jobs_folder.parent_path(), clock).write(journal_entry_of(job, result));
    // Emptied by the move, the staging goes once the restore is journaled (a runner killed while
    // it goes has told it) and before the window is told, which lists the folder again.
    if (job.action != restore_action::check) {
        platform::delete_child(platform::to_path(job.target_folder),
                               jobs::restore_staging_name(job));
    }
    if (!jobs::write_restore_result(jobs_folder, result)) {
        return 1;
    }
    // The copy steps measure a fetch or copy that takes a while: nothing of it is left behind.
    jobs::remove_progress_files(jobs_folder, job.id);
    std::error_code error;
    std::filesystem::remove(jobs::restore_note_path(jobs_folder, job.id), error);
    std::filesystem::remove(jobs::restore_path(jobs_folder, job.id), error);
    return 0;
}

int refuse_restore(const std::filesystem::path& jobs_folder, const std::string& id) {
    if (!jobs::is_safe_job_id(id)) {
        return 2;
    }
    restore_job job;
    job.id = id;
    const restore_result result = jobs::restore_failure(
        job, {reason_kind::description_unreadable, {}, "the job description cannot be read"});
    const taskstore::system_clock clock;
    taskstore::run_journal(jobs_folder.parent_path(), clock).write(journal_entry_of(job, result));
    if (!jobs::write_restore_result(jobs_folder, result)) {
        return 1;
    }
    std::error_code error;
    std::filesystem::remove(jobs::restore_path(jobs_folder, id), error);
    return 0;
}
} // namespace telmaris::runner
