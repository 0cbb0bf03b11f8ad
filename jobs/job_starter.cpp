#include "jobs/job_starter.h"

#include "jobs/job_files.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/process.h"

#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace telmaris::jobs {

std::optional<failure_reason> start_job_runner(const std::filesystem::path& runner,
                                               const std::filesystem::path& jobs_folder,
                                               const runner_start& job) {
    std::error_code error;
    std::filesystem::create_directories(jobs_folder, error);
    const std::string program = platform::path_text(runner);
    const std::string named = "the job runner " + program;
    std::optional<failure_reason> unrunnable;
    if (const std::optional<std::string> why = platform::unrunnable(runner)) {
        unrunnable = {*why == platform::program_missing ? reason_kind::runner_missing
                                                        : reason_kind::runner_not_executable,
                      {{"program", program}},
                      named + " " + *why};
    }
    if (unrunnable && !job.result_path.empty()) {
        return unrunnable;
    }
    const std::unique_ptr<platform::held_description> description =
        platform::held_description::create(job.described, job.text);
    if (!description) {
        const std::string folder = platform::path_text(jobs_folder);
        return failure_reason{reason_kind::description_unwritable,
                              {{"folder", folder}},
                              "the job description cannot be written in " + folder};
    }
    if (unrunnable) {
        return unrunnable;
    }
    const platform::detached_start start{runner,        jobs_folder,     job.id,
                                         job.described, job.result_path, job.failure_text};
    if (const std::optional<std::string> why = platform::start_detached(start, *description)) {
        return failure_reason{reason_kind::runner_not_started,
                              {{"program", program}, {"error", *why}},
                              named + " " + *why};
    }
    return std::nullopt;
}

job_starter::job_starter(std::filesystem::path program_folder)
    : jobs_folder_(jobs_folder_of(program_folder)) {}

void job_starter::refuse(const copy_job& copy, const failure_reason& reason) const {
    std::error_code error;
    std::filesystem::create_directories(jobs_folder_, error);
    write_outcome(jobs_folder_, not_started(copy, reason));
}

void job_starter::start_deletion(const deletion_job& deletion) {
    delete_set_aside(deletion);
}

system_job_starter::system_job_starter(std::filesystem::path program_folder)
    : system_job_starter(std::move(program_folder), platform::job_runner_path()) {}

system_job_starter::system_job_starter(std::filesystem::path program_folder,
                                       std::filesystem::path runner)
    : job_starter(std::move(program_folder)), runner_(std::move(runner)) {}

void system_job_starter::start(const copy_job& copy) {
    const std::string program = platform::path_text(runner_);
    // Should the runner itself not load, this outcome is written in its place.
    job_outcome failure = not_started(copy, {reason_kind::runner_not_started,
                                             {{"program", program}},
                                             "the job runner could not be started"});
    failure.command = program;
    if (const std::optional<failure_reason> why = start_job_runner(
            runner_, jobs_folder(),
            {copy.id, description_path(jobs_folder(), copy.id), description_text(copy),
             outcome_path(jobs_folder(), copy.id), outcome_text(failure)})) {
        refuse(copy, *why);
        throw job_not_started(*why);
    }
}

void system_job_starter::start_deletion(const deletion_job& deletion) {
    start_job_runner(
        runner_, jobs_folder(),
        {deletion.id, deletion_path(jobs_folder(), deletion.id), deletion_text(deletion), {}, {}});
}

} // namespace telmaris::jobs
