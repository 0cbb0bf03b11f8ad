#include "runner/run_restore.h"

#include "jobs/copy_job.h"
#include "jobs/job_files.h"
#include "platform/entry_move.h"
#include "platform/file_ops.h"
#include "runner/compare_trees.h"
#include "runner/run_copy.h"
#include "taskstore/clock.h"
#include "taskstore/run_journal.h"

#include <system_error>

namespace telmaris::runner {
namespace {

using jobs::failure_reason;
using jobs::reason_kind;
using jobs::restore_action;
using jobs::restore_job;
using jobs::restore_result;
using platform::platform_profile;

// Past this many, a check's result names no more of the files that differ.
constexpr std::size_t named_differences = 5;

std::string quoted(const std::string& text) {
    return '"' + text + '"';
}

std::string joined(const std::string& folder, const std::string& name) {
    return platform::with_trailing_separator(folder, platform::native_profile()) + name;
}

// What fills the staging folder: the entry copied under its own name, or the archive extracted
// whole or in part. Windows takes one command line; posix the arguments as they are.
jobs::command fill_command(const restore_job& job, const std::string& staging) {
    const bool windows = platform::native_profile() == platform_profile::windows;
    if (!job.seven_zip.empty()) {
        if (windows) {
            return {{quoted(job.seven_zip) + " x -y -o" + quoted(staging) + " -- " +
                     quoted(job.copy_path) + (job.entry.empty() ? "" : ' ' + quoted(job.entry))},
                    jobs::window_style::hidden};
        }
        jobs::command extract{{job.seven_zip, "x", "-y", "-o" + staging, "--", job.copy_path},
                              jobs::window_style::hidden};
        if (!job.entry.empty()) {
            extract.args.push_back(job.entry);
        }
        return extract;
    }
    if (windows) {
        std::error_code error;
        const bool folder = std::filesystem::is_directory(platform::to_path(job.entry), error);
        return {{"xcopy " + quoted(job.entry) + ' ' +
                 quoted(staging + '\\' + (folder ? job.name + '\\' : std::string())) +
                 (folder ? " /e/i/y/k/r/h" : " /y/k/r/h")},
                jobs::window_style::hidden};
    }
    // "./" keeps a name that begins with '-' from reading as a switch.
    return {{"cp", "-pRf", "--", job.entry, "./" + job.name}, jobs::window_style::hidden};
}

// Where the restored entry lies inside what run_copy made: under its own name, or under its
// path inside the archive.
std::filesystem::path made_entry(const restore_job& job, const std::string& interim) {
    std::filesystem::path inside = platform::to_path(interim);
    if (job.seven_zip.empty() || job.entry.empty()) {
        return inside / platform::to_path(job.name);
    }
    return inside / platform::to_path(job.entry);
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

// The entry made in a staging folder of the target folder by the job runner's own copy steps
// (fresh staging, flush, one rename), then moved to its name without replacing anything.
restore_result restore(const std::filesystem::path& jobs_folder, const restore_job& job,
                       std::int64_t started) {
    const std::filesystem::path folder = platform::to_path(job.target_folder);
    const std::filesystem::path target = folder / platform::to_path(job.name);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return jobs::restore_failure(
            job, {reason_kind::target_folder_missing,
                  {{"folder", job.target_folder}},
                  "the folder " + job.target_folder + " to restore into does not exist"});
    }
    const bool present = std::filesystem::exists(std::filesystem::symlink_status(target, error));
    const std::string target_text = joined(job.target_folder, job.name);
    if (present && job.action == restore_action::restore_to && !job.replace) {
        return jobs::restore_failure(job, {reason_kind::restore_target_exists,
                                           {{"path", target_text}},
                                           target_text + " already exists and is not replaced"});
    }
    const bool in_place = job.action == restore_action::restore_in_place;
    const bool set_aside = in_place && present;
    if (set_aside && !platform::rename_child(folder, job.name, job.aside_name)) {
        return jobs::restore_failure(
            job, {reason_kind::source_not_set_aside,
                  {{"path", target_text}, {"name", job.aside_name}},
                  "the source " + target_text + " cannot be renamed to " + job.aside_name});
    }
    const auto failed = [&](failure_reason why) {
        platform::delete_child(folder, jobs::restore_interim_name(job));
        if (set_aside) {
            platform::rename_child(folder, job.aside_name, job.name);
        }
        return jobs::restore_failure(job, std::move(why));
    };

    jobs::copy_job copy;
    copy.id = job.id;
    copy.origin = jobs::job_origin::run_now;
    copy.item = job.item;
    copy.destination = job.destination;
    copy.source = job.seven_zip.empty() ? job.entry : job.copy_path;
    copy.destination_folder = job.target_folder;
    copy.final_name = jobs::restore_interim_name(job);
    copy.copy_path = joined(job.target_folder, copy.final_name);
    copy.kind = jobs::copy_kind::file;
    copy.commands = {fill_command(job, joined(job.target_folder, copy.staging_name()))};
    const jobs::job_outcome made = run_copy(copy, jobs_folder, started);
    std::filesystem::remove(jobs::renaming_path(jobs_folder, job.id), error);
    if (made.state != jobs::job_state::succeeded) {
        return failed(failure_of(made));
    }
    const std::filesystem::path entry = made_entry(job, copy.copy_path);
    if (!std::filesystem::exists(std::filesystem::symlink_status(entry, error))) {
        const std::string made_text = platform::path_text(entry);
        return failed({reason_kind::nothing_restored,
                       {{"path", made_text}},
                       "nothing was restored: " + made_text + " was not made"});
    }
    const std::string replaced = copy.replaced_name();
    // Looked at again: what the user agreed to replace may have gone meanwhile.
    const bool replaces =
        !in_place && std::filesystem::exists(std::filesystem::symlink_status(target, error));
    if (replaces && !platform::rename_child(folder, job.name, replaced)) {
        return failed({reason_kind::target_not_replaceable,
                       {{"path", target_text}},
                       target_text + " cannot be replaced"});
    }
    if (!platform::move_entry_no_replace(entry, target)) {
        if (replaces) {
            platform::rename_child(folder, replaced, job.name);
        }
        return failed(
            {reason_kind::target_appeared,
             {{"path", target_text}},
             target_text + " appeared meanwhile and is not replaced, or cannot be written"});
    }
    platform::flush_folder(folder);
    if (replaces) {
        platform::delete_child(folder, replaced);
    }
    platform::delete_child(folder, copy.final_name);
    restore_result result = jobs::restore_failure(job, {});
    result.succeeded = true;
    result.restored_path = target_text;
    return result;
}

// An archive is tested by its own program, run as a copy's command in a staging folder of the
// jobs folder, so that nothing is made beside the archive.
restore_result test_archive(const std::filesystem::path& jobs_folder, const restore_job& job,
                            std::int64_t started) {
    const bool windows = platform::native_profile() == platform_profile::windows;
    jobs::copy_job test;
    test.id = job.id;
    test.origin = jobs::job_origin::run_now;
    test.source = job.copy_path;
    test.destination_folder = platform::path_text(jobs_folder);
    test.final_name = jobs::restore_interim_name(job);
    test.copy_path = joined(test.destination_folder, test.final_name);
    test.kind = jobs::copy_kind::file;
    test.commands = {
        windows
            ? jobs::command{{quoted(job.seven_zip) + " t -- " + quoted(job.copy_path)},
                            jobs::window_style::hidden}
            : jobs::command{{job.seven_zip, "t", "--", job.copy_path}, jobs::window_style::hidden}};
    const jobs::job_outcome tested = run_copy(test, jobs_folder, started);
    std::error_code error;
    std::filesystem::remove(jobs::renaming_path(jobs_folder, job.id), error);
    platform::delete_child(jobs_folder, test.final_name);
    if (tested.state == jobs::job_state::succeeded) {
        restore_result result = jobs::restore_failure(job, {});
        result.checked = true;
        result.succeeded = true;
        return result;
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
        const std::vector<tree_difference> differences = compare_trees(
            platform::to_path(job.source), platform::to_path(job.entry), job.compare_all);
        result.checked = true;
        result.succeeded = differences.empty();
        result.differing = static_cast<int>(differences.size());
        for (std::size_t k = 0; k < differences.size() && k < named_differences; ++k) {
            result.first_differing.push_back(differences[k].path + " (" + differences[k].why + ")");
        }
    } catch (const std::filesystem::filesystem_error& failure) {
        result = jobs::restore_failure(
            job,
            {reason_kind::copy_not_compared,
             {{"path", platform::path_text(failure.path1())}, {"error", failure.code().message()}},
             std::string("the copy could not be compared: ") + failure.what()});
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
        entry.detail = "restored to " + result.restored_path +
                       (job.action == restore_action::restore_in_place
                            ? ", the source set aside as " + job.aside_name
                            : std::string());
    } else {
        entry.event = taskstore::journal_event::restore_failed;
        entry.detail = jobs::reason_detail(result.failure, result.reason);
    }
    return entry;
}

} // namespace

int run_restore(const std::filesystem::path& jobs_folder, const restore_job& job,
                std::int64_t started) {
    restore_result result;
    if (job.action != restore_action::check) {
        result = restore(jobs_folder, job, started);
    } else if (!job.seven_zip.empty()) {
        result = test_archive(jobs_folder, job, started);
    } else {
        result = compare_folder(job);
    }
    if (job.action == restore_action::check && result.checked && !result.succeeded &&
        result.reason.empty()) {
        result.reason = check_words(result);
    }
    const taskstore::system_clock clock;
    taskstore::run_journal(jobs_folder.parent_path(), clock).write(journal_entry_of(job, result));
    if (!jobs::write_restore_result(jobs_folder, result)) {
        return 1;
    }
    std::error_code error;
    std::filesystem::remove(jobs::restore_path(jobs_folder, job.id), error);
    return 0;
}

} // namespace telmaris::runner
