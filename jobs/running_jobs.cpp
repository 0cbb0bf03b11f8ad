#include "jobs/running_jobs.h"

#include "jobs/job_files.h"
#include "jobs/job_progress.h"
#include "jobs/job_starter.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"

#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace telmaris::jobs {
namespace {

std::optional<copy_job> read_description(const std::filesystem::path& path) {
    const platform::text_file file = platform::read_text_file(path);
    if (file.outcome != platform::read_outcome::ok) {
        return std::nullopt;
    }
    return parse_description(file.text);
}

// A runner killed after its copy got its final name: the succeeded outcome it was about to
// write, when its note is of this very job and the entry standing under the final name is the
// one it staged.
std::optional<job_outcome> renamed_copy(const std::filesystem::path& jobs_folder,
                                        const copy_job& job) {
    const platform::text_file file = platform::read_text_file(renaming_path(jobs_folder, job.id));
    if (file.outcome != platform::read_outcome::ok) {
        return std::nullopt;
    }
    std::optional<renaming_note> note = parse_renaming_note(file.text);
    if (!note || note->outcome.job != job || placement_refusal(job)) {
        return std::nullopt;
    }
    if (platform::entry_identity(platform::to_path(job.copy_path)) != note->staged_entry) {
        return std::nullopt;
    }
    return std::move(note->outcome);
}

// What a settled job leaves: its notes and the temporaries of its runner's writes.
void remove_files_of(const std::filesystem::path& jobs_folder, const std::string& id) {
    std::error_code error;
    const std::filesystem::path outcome = outcome_path(jobs_folder, id);
    platform::remove_temporaries_of(outcome);
    platform::remove_temporaries_of(renaming_path(jobs_folder, id));
    std::filesystem::path failure_temporary = outcome;
    failure_temporary += ".exec";
    std::filesystem::remove(failure_temporary, error);
    std::filesystem::remove(renaming_path(jobs_folder, id), error);
    std::filesystem::remove(credited_path(jobs_folder, id), error);
    remove_progress_files(jobs_folder, id);
}

// A credited outcome or a renaming note whose description is gone has nothing left to settle.
void sweep_orphans(const std::filesystem::path& jobs_folder, std::string_view extension) {
    for (const std::filesystem::path& file : job_files(jobs_folder, extension)) {
        std::error_code error;
        if (!std::filesystem::exists(description_path(jobs_folder, job_id_of(file)), error) &&
            !error) {
            std::filesystem::remove(file, error);
        }
    }
}

} // namespace

std::vector<job_outcome> settle_abandoned_jobs(const std::filesystem::path& jobs_folder) {
    std::vector<job_outcome> settled;
    for (const std::filesystem::path& description : job_files(jobs_folder, description_extension)) {
        if (platform::description_is_held(description)) {
            continue;
        }
        const std::string id = job_id_of(description);
        const std::optional<copy_job> job = read_description(description);
        // Held from here on, the job is no late runner's to start.
        const std::unique_ptr<platform::held_description> taken =
            platform::held_description::take_abandoned(description);
        if (!taken) {
            continue;
        }
        std::error_code error;
        // An outcome still to be credited is credited as it is; one already credited is done.
        const bool ended = std::filesystem::exists(outcome_path(jobs_folder, id), error) ||
                           std::filesystem::exists(credited_path(jobs_folder, id), error);
        if (!ended && job) {
            std::optional<job_outcome> outcome = renamed_copy(jobs_folder, *job);
            if (!outcome) {
                outcome.emplace();
                outcome->job = *job;
                outcome->state = job_state::failed;
                outcome->reason = {reason_kind::runner_stopped,
                                   {},
                                   "the job runner was stopped before the copy was done"};
                outcome->ended = static_cast<std::int64_t>(std::time(nullptr));
            }
            if (!write_outcome(jobs_folder, *outcome)) {
                continue;
            }
            settled.push_back(std::move(*outcome));
        }
        remove_files_of(jobs_folder, id);
        std::filesystem::remove(description, error);
    }
    sweep_orphans(jobs_folder, credited_extension);
    sweep_orphans(jobs_folder, renaming_extension);
    // A stop asked for just as its job ended, or a runner's last reading, has no job left.
    sweep_orphans(jobs_folder, stop_extension);
    sweep_orphans(jobs_folder, progress_extension);
    return settled;
}

std::vector<copy_job> running_jobs(const std::filesystem::path& jobs_folder) {
    std::vector<copy_job> running;
    for (const std::filesystem::path& description : job_files(jobs_folder, description_extension)) {
        if (platform::description_is_held(description)) {
            if (std::optional<copy_job> job = read_description(description)) {
                running.push_back(std::move(*job));
            }
        }
    }
    return running;
}

void restart_stopped_deletions(const std::filesystem::path& jobs_folder, job_starter& starter,
                               const std::function<bool(const deletion_job&)>& allowed) {
    for (const std::filesystem::path& file : job_files(jobs_folder, deletion_extension)) {
        if (platform::description_is_held(file)) {
            continue;
        }
        const platform::text_file text = platform::read_text_file(file);
        const std::optional<deletion_job> job =
            text.outcome == platform::read_outcome::ok ? parse_deletion(text.text) : std::nullopt;
        std::error_code error;
        std::filesystem::remove(file, error);
        if (job && allowed(*job)) {
            starter.start_deletion(*job);
        }
    }
}

} // namespace telmaris::jobs
