/*
 * Sorts the job descriptions in a folder by whether somebody holds them: a held one belongs to a
 * job still running, and one that nobody holds was abandoned. Settling takes hold of an abandoned
 * description, writes a failed outcome if there is none yet, and clears away what was left behind.
 * The files in the folder are the only state, so a pass that was cut short can be repeated.
 */
#include "platform/running_jobs.h"

#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/job_files.h"

#include <ctime>
#include <optional>
#include <system_error>

namespace telmaris::platform {
namespace {

std::optional<copy_job> read_description(const std::filesystem::path& path) {
    const text_file file = read_text_file(path);
    if (file.outcome != read_outcome::ok) {
        return std::nullopt;
    }
    return parse_description(file.text);
}

} // namespace

std::vector<job_outcome> settle_abandoned_jobs(const std::filesystem::path& jobs_folder) {
    std::vector<job_outcome> settled;
    for (const std::filesystem::path& description : job_files(jobs_folder, description_extension)) {
        if (description_is_held(description)) {
            continue;
        }
        const std::string id = job_id_of(description);
        const std::filesystem::path outcome = outcome_path(jobs_folder, id);
        const std::optional<copy_job> job = read_description(description);
        // Held from here on, the job is no late runner's to start.
        const std::unique_ptr<held_description> taken =
            held_description::take_abandoned(description);
        // Whoever holds the description now owns the job, so it is left alone.
        if (!taken) {
            continue;
        }
        std::error_code error;
        // A job that already has an outcome keeps it, and a description that cannot be read gets
        // none: both go straight to the clean-up below.
        if (!std::filesystem::exists(outcome, error) && job) {
            job_outcome ended;
            ended.job = *job;
            ended.state = job_state::failed;
            ended.reason = "the job runner was stopped before the copy was done";
            ended.ended = static_cast<std::int64_t>(std::time(nullptr));
            // Without a written outcome the description has to stay, as it is the only record of
            // the job; a later call finds it and tries again.
            if (!write_outcome(jobs_folder, ended)) {
                continue;
            }
            settled.push_back(std::move(ended));
        }
        remove_temporaries_of(outcome);
        std::filesystem::path failure_temporary = outcome;
        failure_temporary += ".exec";
        std::filesystem::remove(failure_temporary, error);
        // Goes last: if the clean-up is cut short before this, the next call still finds the
        // description and finishes the work.
        std::filesystem::remove(description, error);
    }
    return settled;
}

std::vector<copy_job> running_jobs(const std::filesystem::path& jobs_folder) {
    std::vector<copy_job> running;
    for (const std::filesystem::path& description : job_files(jobs_folder, description_extension)) {
        if (description_is_held(description)) {
            if (std::optional<copy_job> job = read_description(description)) {
                running.push_back(std::move(*job));
            }
        }
    }
    return running;
}

} // namespace telmaris::platform
