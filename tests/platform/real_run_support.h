#pragma once

#include "platform/file_ops.h"
#include "platform/job_files.h"
#include "platform/process.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <optional>
#include <vector>

namespace telmaris::test {

/// How the job ended, or running when it did not end in time.
inline platform::job_state wait_for(platform::job& job) {
    platform::job_state state = platform::job_state::running;
    eventually([&] {
        state = job.poll();
        return state != platform::job_state::running;
    });
    return state;
}

/// Runs `job` with the real job runner, its files in `program`'s jobs folder, to its end. The
/// outcome is taken from the read that found it whole, as Monitor reads it.
inline platform::job_outcome run_job(const platform::copy_job& job,
                                     const std::filesystem::path& program) {
    platform::system_job_starter starter(program);
    starter.start(job);
    const std::filesystem::path path = platform::outcome_path(starter.jobs_folder(), job.id);
    std::optional<platform::job_outcome> outcome;
    eventually([&] {
        const platform::text_file file = platform::read_text_file(path);
        outcome = platform::parse_outcome(file.text);
        return outcome.has_value();
    });
    platform::job_outcome none;
    none.reason = "no outcome within 30 seconds";
    return outcome.value_or(none);
}

/// `commands` run as one folder copy into a scratch destination: how the job ended.
inline platform::job_state run_to_end(std::vector<platform::command> commands) {
    const temp_folder scratch;
    platform::copy_job job;
    job.id = platform::new_job_id();
    job.destination_folder = platform::path_text(scratch.path());
    job.final_name = "copy";
    job.copy_path = platform::path_text(scratch / "copy");
    job.commands = std::move(commands);
    return run_job(job, scratch.path()).state;
}

} // namespace telmaris::test
