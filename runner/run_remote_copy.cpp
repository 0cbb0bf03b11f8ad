#include "runner/run_remote_copy.h"

#include "jobs/remote_destination.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "runner/copy_outcomes.h"
#include "runner/copy_selection.h"
#include "runner/program_run.h"
#include "runner/reachability_watch.h"
#include "tools/rclone_steps.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace telmaris::runner {
namespace {

using jobs::failure_reason;
using jobs::reason_kind;
using tools::check_args;
using tools::copy_args;
using tools::list_args;
using tools::listed_names;
using tools::move_args;
using tools::purge_args;
using tools::purge_once_args;
using tools::rclone_args;
using tools::rclone_failure;
using tools::rclone_given_up;
using tools::remote_staging_name;
using tools::replaced_id;
using tools::staging_id;

// One rclone step: nothing when it succeeded, else why it failed in the user's words. Each is
// watched as it runs, as rclone goes on for hours against a remote that stopped answering.
class rclone_steps {
public:
    rclone_steps(std::string rclone, std::string remote)
        : rclone_(std::move(rclone)), remote_(std::move(remote)) {}

    std::optional<failure_reason> run(const rclone_args& args, std::string* output = nullptr) {
        const program_run run = run_rclone_watched(rclone_, args);
        last_status_ = run.exit_status;
        if (run.start_error) {
            return failure_reason{
                run.missing ? reason_kind::rclone_missing : reason_kind::command_not_started,
                {{"program", rclone_}, {"error", *run.start_error}},
                "rclone " + rclone_ + " could not be started: " + *run.start_error};
        }
        if (run.given_up) {
            return rclone_given_up(run.exit_status, run.errors, remote_);
        }
        if (run.exit_status != 0) {
            return rclone_failure(run.exit_status, run.errors, remote_);
        }
        if (output != nullptr) {
            *output = run.output;
        }
        return std::nullopt;
    }

    int last_status() const { return last_status_; }

private:
    std::string rclone_;
    std::string remote_;
    int last_status_ = 0;
};

// rclone's exit status for a folder that is not there yet: the copy makes it.
constexpr int directory_not_found = 3;

// A job is gone when no runner holds its description.
bool is_dead_job(const std::string& id, const std::filesystem::path& jobs_folder,
                 const std::string& own_id) {
    return !id.empty() && id != own_id && jobs::is_safe_job_id(id) &&
           !platform::description_is_held(jobs::description_path(jobs_folder, id));
}

// Staging names at the remote whose job is gone.
std::vector<std::string> dead_stagings(const std::vector<std::string>& names,
                                       const std::filesystem::path& jobs_folder,
                                       const std::string& own_id) {
    std::vector<std::string> dead;
    for (const std::string& name : names) {
        if (is_dead_job(staging_id(name), jobs_folder, own_id)) {
            dead.push_back(name);
        }
    }
    return dead;
}

// Old copies set aside at the remote whose deletion nobody runs: one stopped with its
// description kept is started again by Monitor and finds nothing left, which it tells as gone.
std::vector<std::string> dead_deletions(const std::vector<std::string>& names,
                                        const std::filesystem::path& jobs_folder) {
    std::vector<std::string> dead;
    for (const std::string& name : names) {
        const std::string id = jobs::deleting_id(name);
        if (jobs::is_safe_job_id(id) &&
            !platform::description_is_held(jobs::deletion_path(jobs_folder, id))) {
            dead.push_back(name);
        }
    }
    return dead;
}

// A job killed between its two moves left the old copy in `.telmaris-replaced-<id>/<name>`: it
// goes back under its name when that is free, and the folder goes once the name holds a copy.
// Only this copy's own name is looked at; another item's leftover waits for that item's copy.
void settle_replaced(rclone_steps& steps, const jobs::remote_place& place,
                     const jobs::copy_job& job, const std::filesystem::path& jobs_folder,
                     std::vector<std::string>& names) {
    const std::vector<std::string> listed = names;
    for (const std::string& name : listed) {
        if (!is_dead_job(replaced_id(name), jobs_folder, job.id)) {
            continue;
        }
        const std::string folder = jobs::rclone_target(place, name);
        std::string inside;
        if (steps.run(list_args(folder), &inside) ||
            listed_names(inside) != std::vector<std::string>{job.final_name}) {
            continue;
        }
        if (std::find(names.begin(), names.end(), job.final_name) == names.end()) {
            if (steps.run(move_args(folder + "/" + job.final_name,
                                    jobs::rclone_target(place, job.final_name)))) {
                continue;
            }
            names.push_back(job.final_name);
        }
        steps.run(purge_args(folder));
    }
}

// Archives of dead jobs left in the jobs folder, cleared as the remote's leftovers are.
void clear_local_stagings(const std::filesystem::path& jobs_folder, const std::string& own_id) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(jobs_folder, error)) {
        names.push_back(platform::path_text(entry.path().filename()));
    }
    for (const std::string& dead : dead_stagings(names, jobs_folder, own_id)) {
        std::filesystem::remove_all(jobs_folder / platform::to_path(dead), error);
    }
}

// The archive made by the task's archive command in a local staging folder: its path, or why
// there is none. The folder is left for the caller to remove.
std::optional<failure_reason> make_archive(const jobs::copy_job& job,
                                           const std::filesystem::path& local,
                                           std::filesystem::path& archive) {
    std::error_code error;
    std::filesystem::remove_all(local, error);
    if (!std::filesystem::create_directory(local, error)) {
        return failure_reason{reason_kind::staging_refused,
                              {{"folder", platform::path_text(local.parent_path())},
                               {"staging", platform::path_text(local.filename())},
                               {"cause", std::string(jobs::cause_other)},
                               {"error", error.message()}},
                              "the local staging folder cannot be made: " + error.message()};
    }
    for (const jobs::command& command : job.commands) {
        const program_run run = run_command_in(command, local);
        const std::string program = command.args.empty() ? std::string() : command.args.front();
        if (run.start_error) {
            return failure_reason{reason_kind::command_not_started,
                                  {{"program", program}, {"error", *run.start_error}},
                                  "the command could not be started: " + *run.start_error};
        }
        if (run.exit_status != 0) {
            const std::string status = std::to_string(run.exit_status);
            return failure_reason{reason_kind::command_failed,
                                  {{"program", program}, {"status", status}, {"line", ""}},
                                  "the command exited with status " + status};
        }
    }
    archive = local / platform::to_path(job.final_name);
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(archive, error))) {
        return failure_reason{reason_kind::archive_missing,
                              {{"count", "0"}},
                              "the archiver left no archive named " + job.final_name};
    }
    return std::nullopt;
}

} // namespace

jobs::job_outcome run_remote_copy(const jobs::copy_job& job,
                                  const std::filesystem::path& jobs_folder,
                                  const std::string& rclone) {
    const std::optional<jobs::remote_place> place = jobs::remote_place_of(job.destination_folder);
    if (!place) {
        return failure(job, {reason_kind::remote_not_valid,
                             {{"folder", job.destination_folder}},
                             "the remote destination " + job.destination_folder +
                                 " could be misread by rclone"});
    }
    const std::string folder = jobs::rclone_target(*place);
    rclone_steps steps(rclone, folder);

    // The listing tells an unreachable remote before anything is made, and what is there.
    std::string listing;
    if (std::optional<failure_reason> why = steps.run(list_args(*place), &listing)) {
        if (steps.last_status() != directory_not_found || why->kind != reason_kind::remote_failed) {
            return failure(job, *why);
        }
    }
    std::vector<std::string> names = listed_names(listing);
    for (const std::string& dead : dead_stagings(names, jobs_folder, job.id)) {
        steps.run(purge_args(jobs::rclone_target(*place, dead)));
    }
    for (const std::string& dead : dead_deletions(names, jobs_folder)) {
        steps.run(purge_args(jobs::rclone_target(*place, dead)));
    }
    settle_replaced(steps, *place, job, jobs_folder, names);

    const bool archive = job.kind == jobs::copy_kind::archive;
    const std::filesystem::path local =
        jobs_folder / platform::to_path(std::string(jobs::staging_prefix) + job.id);
    std::filesystem::path source = platform::to_path(job.source);
    const auto done_locally = [&] {
        std::error_code ignored;
        std::filesystem::remove_all(local, ignored);
    };
    if (archive) {
        clear_local_stagings(jobs_folder, job.id);
        if (std::optional<failure_reason> why = make_archive(job, local, source)) {
            done_locally();
            return failure(job, *why);
        }
    }
    const std::string source_text = platform::path_text(source);
    const std::string staging = jobs::rclone_target(*place, remote_staging_name(job));
    const std::string final_target = jobs::rclone_target(*place, job.final_name);
    // The staged copy as it will stand at its final name: the archive file, or the folder.
    const std::string staged = archive ? staging + "/" + job.final_name : staging;
    const auto failed = [&](failure_reason why) {
        // A remote that stopped answering is tried once, not for minutes: one back already is left
        // clean, and what a dead one keeps is a dead job's staging, which its next copy removes.
        steps.run(why.kind == reason_kind::remote_unreachable ? purge_once_args(staging)
                                                              : purge_args(staging));
        done_locally();
        return failure(job, std::move(why));
    };
    // rclone's own filters read patterns their way: it is given the files one walk chose.
    std::optional<long long> left_out;
    const std::filesystem::path list = jobs_folder / platform::to_path(job.id + ".selection");
    const selection_list_removal removal(list);
    std::string files_from;
    if (selects_entries(job)) {
        chosen_entries chosen = choose_entries(job, platform::native_profile());
        if (chosen.refused) {
            return failed(std::move(*chosen.refused));
        }
        std::string lines;
        for (const std::string& file : chosen.selection->kept_files) {
            if (file.find('\n') != std::string::npos) {
                return failed(jobs::unknown_reason("a file name holding a line break cannot be "
                                                   "listed for rclone: " +
                                                   source_text + "/" + file));
            }
            lines += file + "\n";
        }
        if (!platform::replace_file_unflushed(list, lines)) {
            return failed(failure_reason{reason_kind::description_unwritable,
                                         {{"folder", platform::path_text(jobs_folder)}},
                                         "the list of entries to copy cannot be written"});
        }
        left_out = chosen.selection->left_out_files;
        files_from = platform::path_text(list);
    }
    if (std::optional<failure_reason> why =
            steps.run(copy_args(source_text, staging, files_from))) {
        return failed(*why);
    }
    // Checked before it takes its name, so that a copy that differs never replaces a good one.
    if (std::optional<failure_reason> why =
            steps.run(check_args(source_text, staging, files_from))) {
        if (why->kind == reason_kind::remote_failed) {
            why = failure_reason{reason_kind::remote_check_failed,
                                 {{"remote", jobs::rclone_target(*place, job.final_name)},
                                  {"line", why->field("line")}},
                                 "the copy at " + final_target + " differs from its source"};
        }
        return failed(*why);
    }
    done_locally();

    // With the date off the old copy keeps its name until the new one is ready beside it; it
    // is moved aside under its own name, so that a next run knows where it belongs.
    const bool replaces = std::find(names.begin(), names.end(), job.final_name) != names.end();
    const std::string replaced = jobs::rclone_target(*place, job.replaced_name());
    const std::string replaced_copy = replaced + "/" + job.final_name;
    if (replaces) {
        if (std::optional<failure_reason> why = steps.run(move_args(final_target, replaced_copy))) {
            return failed(*why);
        }
    }
    if (std::optional<failure_reason> why = steps.run(move_args(staged, final_target))) {
        if (replaces) {
            steps.run(purge_args(final_target));
            if (!steps.run(move_args(replaced_copy, final_target))) {
                steps.run(purge_args(replaced));
            }
        }
        return failed(*why);
    }
    if (archive) {
        steps.run(purge_args(staging));
    }
    if (replaces) {
        steps.run(purge_args(replaced));
    }
    jobs::job_outcome made = success(job, {});
    made.left_out_files = left_out;
    return made;
}

bool delete_remote_copy(const jobs::deletion_job& deletion, const std::string& rclone) {
    const std::optional<jobs::remote_place> place = jobs::remote_place_of(deletion.folder);
    if (!place || !jobs::is_deleting_name(deletion.name)) {
        return false;
    }
    rclone_steps steps(rclone, jobs::rclone_target(*place));
    const std::string aside = jobs::rclone_target(*place, deletion.name);
    // Set aside first, as a local copy is: a purge stopped half way never leaves half a copy
    // under a copy's name. A move that failed is looked at: the copy may be aside already.
    if (!deletion.copy.empty() &&
        steps.run(move_args(jobs::rclone_target(*place, deletion.copy), aside))) {
        std::string listing;
        if (steps.run(list_args(*place), &listing)) {
            return false;
        }
        const std::vector<std::string> names = listed_names(listing);
        if (std::find(names.begin(), names.end(), deletion.copy) != names.end()) {
            return false;
        }
    }
    const std::optional<failure_reason> why = steps.run(purge_args(aside));
    return !why || steps.last_status() == directory_not_found;
}

} // namespace telmaris::runner
