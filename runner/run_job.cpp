#include "runner/run_job.h"

#include "jobs/job_files.h"
#include "jobs/job_progress.h"
#include "jobs/remote_destination.h"
#include "platform/file_ops.h"
#include "runner/record_outcome.h"
#include "runner/run_copy.h"
#include "runner/run_deletion.h"
#include "runner/run_remote_copy.h"
#include "runner/run_restore.h"
#include "taskstore/options_file.h"
#include "taskstore/rclone_option.h"

#include <ctime>
#include <optional>
#include <string>
#include <system_error>

namespace telmaris::runner {
namespace {

// The rclone options.ini names, or the one the system finds.
std::string rclone_of(const std::filesystem::path& jobs_folder) {
    return taskstore::rclone_program(taskstore::read_options(jobs_folder.parent_path()).found);
}

// A command that failed because its source is gone says so in its own words (cp's "cannot stat",
// the archiver's exit status); the source gone is what the user is told. Its command, status and
// line are kept for the journal.
void tell_source_gone(jobs::job_outcome& outcome) {
    using jobs::reason_kind;
    const reason_kind kind = outcome.reason.kind;
    if (kind != reason_kind::command_failed && kind != reason_kind::copy_incomplete &&
        kind != reason_kind::archive_missing && kind != reason_kind::remote_failed) {
        return;
    }
    const std::string& source = outcome.job.source;
    std::error_code error;
    if (std::filesystem::status(platform::to_path(source), error).type() !=
        std::filesystem::file_type::not_found) {
        return;
    }
    outcome.reason = {reason_kind::source_missing,
                      {{"source", source}},
                      "the source " + source + " does not exist"};
}

jobs::job_outcome run_copy_job(const jobs::copy_job& job, const std::filesystem::path& jobs_folder,
                               std::int64_t started) {
    jobs::job_outcome outcome = jobs::is_remote_destination(job.destination_folder)
                                    ? run_remote_copy(job, jobs_folder, rclone_of(jobs_folder))
                                    : run_copy(job, jobs_folder, started);
    tell_source_gone(outcome);
    return outcome;
}

} // namespace

int run_job(const std::filesystem::path& jobs_folder, const std::string& id,
            const std::string& text, std::int64_t started) {
    // A deletion of an old copy set aside: no copy, no outcome.
    if (const std::optional<jobs::deletion_job> deletion = jobs::parse_deletion(text)) {
        if (deletion->id != id) {
            return 2;
        }
        return jobs::is_remote_destination(deletion->folder)
                   ? run_remote_deletion(jobs_folder, *deletion, rclone_of(jobs_folder))
                   : run_deletion(jobs_folder, *deletion);
    }
    // A restore or a check of a copy: its own result, never credited.
    if (jobs::names_restore(text)) {
        const std::optional<jobs::restore_job> restore = jobs::parse_restore(text);
        if (!restore) {
            return refuse_restore(jobs_folder, id);
        }
        return restore->id == id
                   ? run_restore(jobs_folder, *restore, started, rclone_of(jobs_folder))
                   : 2;
    }
    const std::optional<jobs::copy_job> job = jobs::parse_description(text);
    jobs::job_outcome outcome;
    if (job && job->id == id) {
        // Nothing is made for a copy that could land anywhere but directly in its destination.
        const std::optional<jobs::failure_reason> refusal = jobs::placement_refusal(*job);
        outcome =
            refusal ? jobs::not_started(*job, *refusal) : run_copy_job(*job, jobs_folder, started);
    } else {
        outcome.job.id = id;
        outcome.state = jobs::job_state::not_started;
        outcome.reason = {
            jobs::reason_kind::description_unreadable, {}, "the job description cannot be read"};
    }
    outcome.started = started;
    outcome.ended = static_cast<std::int64_t>(std::time(nullptr));
    if (!record_outcome(jobs_folder, outcome)) {
        return 1;
    }
    // The outcome is on the disk: only then may the note and the description go, in this order.
    std::error_code ignored;
    std::filesystem::remove(jobs::renaming_path(jobs_folder, id), ignored);
    jobs::remove_progress_files(jobs_folder, id);
    std::filesystem::remove(jobs::description_path(jobs_folder, id), ignored);
    // Monitor keeps an outcome it credited while the description is there; with that gone, its
    // retired outcome tells nobody anything.
    std::filesystem::remove(jobs::credited_path(jobs_folder, id), ignored);
    return 0;
}

} // namespace telmaris::runner
