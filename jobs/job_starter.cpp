#include "jobs/job_starter.h"

#include "jobs/job_files.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/process.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace telmaris::jobs {
namespace {

std::string runner_named(const std::string& program) {
    return "the job runner " + program;
}

// A job written down for its runner, or why it could not be; the description of a deletion
// whose runner cannot be run is kept all the same, for the next start to take up.
struct described_job {
    std::unique_ptr<platform::held_description> description;
    std::optional<failure_reason> refusal;
};

described_job describe(const std::filesystem::path& runner,
                       const std::filesystem::path& jobs_folder, const runner_start& job,
                       platform::folder_flush flush) {
    std::error_code error;
    std::filesystem::create_directories(jobs_folder, error);
    const std::string program = platform::path_text(runner);
    std::optional<failure_reason> unrunnable;
    if (const std::optional<std::string> why = platform::unrunnable(runner)) {
        unrunnable = {*why == platform::program_missing ? reason_kind::runner_missing
                                                        : reason_kind::runner_not_executable,
                      {{"program", program}},
                      runner_named(program) + " " + *why};
    }
    if (unrunnable && !job.result_path.empty()) {
        return {nullptr, unrunnable};
    }
    described_job described{platform::held_description::create(job.described, job.text, flush),
                            unrunnable};
    if (!described.description) {
        const std::string folder = platform::path_text(jobs_folder);
        described.refusal = failure_reason{reason_kind::description_unwritable,
                                           {{"folder", folder}},
                                           "the job description cannot be written in " + folder};
    }
    return described;
}

std::optional<failure_reason> launch(const std::filesystem::path& runner,
                                     const std::filesystem::path& jobs_folder,
                                     const runner_start& job,
                                     const platform::held_description& description) {
    const platform::detached_start start{runner,        jobs_folder,     job.id,
                                         job.described, job.result_path, job.failure_text};
    if (const std::optional<std::string> why = platform::start_detached(start, description)) {
        const std::string program = platform::path_text(runner);
        return failure_reason{reason_kind::runner_not_started,
                              {{"program", program}, {"error", *why}},
                              runner_named(program) + " " + *why};
    }
    return std::nullopt;
}

} // namespace

std::optional<failure_reason> start_job_runner(const std::filesystem::path& runner,
                                               const std::filesystem::path& jobs_folder,
                                               const runner_start& job) {
    const described_job described =
        describe(runner, jobs_folder, job, platform::folder_flush::at_once);
    if (described.refusal) {
        return described.refusal;
    }
    return launch(runner, jobs_folder, job, *described.description);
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

struct system_job_starter::deferred_start {
    copy_job copy;
    runner_start job;
    std::unique_ptr<platform::held_description> description;
    std::optional<failure_reason> refusal;
};

system_job_starter::system_job_starter(std::filesystem::path program_folder)
    : system_job_starter(std::move(program_folder), platform::job_runner_path()) {}

system_job_starter::system_job_starter(std::filesystem::path program_folder,
                                       std::filesystem::path runner)
    : job_starter(std::move(program_folder)), runner_(std::move(runner)) {}

system_job_starter::~system_job_starter() = default;

void system_job_starter::start(const copy_job& copy) {
    const std::string program = platform::path_text(runner_);
    // Should the runner itself not load, this outcome is written in its place.
    job_outcome failure = not_started(copy, {reason_kind::runner_not_started,
                                             {{"program", program}},
                                             "the job runner could not be started"});
    failure.command = program;
    runner_start job{copy.id, description_path(jobs_folder(), copy.id), description_text(copy),
                     outcome_path(jobs_folder(), copy.id), outcome_text(failure)};
    std::optional<failure_reason> why;
    if (deferring_) {
        described_job described =
            describe(runner_, jobs_folder(), job, platform::folder_flush::deferred);
        why = std::move(described.refusal);
        if (!why) {
            deferred_.push_back({copy, std::move(job), std::move(described.description), {}});
        }
    } else {
        why = start_job_runner(runner_, jobs_folder(), job);
    }
    if (why) {
        refuse(copy, *why);
        throw job_not_started(*why);
    }
}

void system_job_starter::start_deletion(const deletion_job& deletion) {
    start_job_runner(
        runner_, jobs_folder(),
        {deletion.id, deletion_path(jobs_folder(), deletion.id), deletion_text(deletion), {}, {}});
}

void system_job_starter::defer_starts() {
    deferring_ = true;
}

std::vector<unstarted_copy> system_job_starter::finish_starts() {
    deferring_ = false;
    std::vector<deferred_start> starts = std::move(deferred_);
    deferred_.clear();
    if (starts.empty()) {
        return {};
    }
    // One flush makes every description's name durable before any runner can act on it.
    platform::flush_folder(jobs_folder());
    // Each start waits for its runner to load: waited for side by side, not one after another.
    {
        std::vector<std::jthread> starting;
        starting.reserve(starts.size());
        for (deferred_start& start : starts) {
            const auto work = [this, &start] {
                start.refusal = launch(runner_, jobs_folder(), start.job, *start.description);
            };
            try {
                starting.emplace_back(work);
            } catch (const std::system_error&) {
                work();
            }
        }
    }
    std::vector<unstarted_copy> unstarted;
    for (deferred_start& start : starts) {
        start.description.reset();
        if (start.refusal) {
            refuse(start.copy, *start.refusal);
            unstarted.push_back({std::move(start.copy), std::move(*start.refusal)});
        }
    }
    return unstarted;
}

} // namespace telmaris::jobs
