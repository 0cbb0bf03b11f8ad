#pragma once

#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "platform/file_ops.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <optional>
#include <vector>

namespace telmaris::test {

/// The outcome of job `id` in `jobs_folder` once it is there whole; nothing while the job runs.
inline std::optional<jobs::job_outcome> outcome_of(const std::filesystem::path& jobs_folder,
                                                   const std::string& id) {
    return jobs::parse_outcome(platform::read_text_file(jobs::outcome_path(jobs_folder, id)).text);
}

/// How job `id` ended, or running when it did not end in time.
inline jobs::job_state wait_for(const std::filesystem::path& jobs_folder, const std::string& id) {
    std::optional<jobs::job_outcome> outcome;
    eventually([&] { return (outcome = outcome_of(jobs_folder, id)).has_value(); });
    return outcome ? outcome->state : jobs::job_state::running;
}

/// Runs `job` with the real job runner, its files in `program`'s jobs folder, to its end. The
/// outcome is taken from the read that found it whole, as Monitor reads it.
inline jobs::job_outcome run_job(const jobs::copy_job& job, const std::filesystem::path& program) {
    jobs::system_job_starter starter(program);
    starter.start(job);
    std::optional<jobs::job_outcome> outcome;
    eventually([&] { return (outcome = outcome_of(starter.jobs_folder(), job.id)).has_value(); });
    jobs::job_outcome none;
    none.reason = jobs::unknown_reason("no outcome within 30 seconds");
    return outcome.value_or(none);
}

/// `commands` run as one folder copy into a scratch destination: how the job ended.
inline jobs::job_state run_to_end(std::vector<jobs::command> commands) {
    const temp_folder scratch;
    jobs::copy_job job;
    job.id = jobs::new_job_id();
    job.destination = 1;
    job.destination_folder = platform::path_text(scratch.path());
    job.final_name = "copy";
    job.copy_path = platform::path_text(scratch / "copy");
    job.commands = std::move(commands);
    return run_job(job, scratch.path()).state;
}

} // namespace telmaris::test
