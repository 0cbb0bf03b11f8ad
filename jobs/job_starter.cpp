/*
 * Starts the job runner, a process of its own, for copies and deletions. Each start has two steps:
 * describe writes the job's description and holds it, then launch starts the runner while it is
 * held. A copy goes through both at once, or, between defer_starts and finish_starts, is collected
 * and started side by side with the others. A copy that could not be started gets a not_started
 * outcome on disk; start then also throws, while finish_starts returns such copies.
 */
#include "jobs/job_starter.h"

#include "jobs/job_files.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/process.h"

#include <barrier>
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
    // After describe, a null description always comes with a refusal. The reverse does not hold,
    // as a deletion can have both, so the refusal is what callers must test.
    std::unique_ptr<platform::held_description> description;
    std::optional<failure_reason> refusal;
};

// Why `runner` cannot be run at all, before anything is written for it.
std::optional<failure_reason> runner_refusal(const std::filesystem::path& runner) {
    const std::optional<std::string> why = platform::unrunnable(runner);
    if (!why) {
        return std::nullopt;
    }
    const std::string program = platform::path_text(runner);
    // The text from the platform also picks the kind: program_missing means there is no such
    // program, any other text that it cannot be executed.
    return failure_reason{*why == platform::program_missing ? reason_kind::runner_missing
                                                            : reason_kind::runner_not_executable,
                          {{"program", program}},
                          runner_named(program) + " " + *why};
}

described_job describe(const std::filesystem::path& runner,
                       const std::filesystem::path& jobs_folder, const runner_start& job,
                       platform::folder_flush flush) {
    std::error_code error;
    // The error is not looked at: without the folder the description cannot be created either, and
    // that is reported below.
    std::filesystem::create_directories(jobs_folder, error);
    const std::optional<failure_reason> unrunnable = runner_refusal(runner);
    // A result path marks a copy, which stops here with nothing written. A deletion has none and
    // goes on, so its description is written and the refusal travels along with it.
    if (unrunnable && !job.result_path.empty()) {
        return {nullptr, unrunnable};
    }
    described_job described{platform::held_description::create(job.described, job.text, flush),
                            unrunnable};
    if (!described.description) {
        const std::string folder = platform::path_text(jobs_folder);
        // Takes the place of a refusal already set for the runner: with no description on disk
        // there is nothing for a later start to take up.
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
    // The caller has to keep the description held until start_detached has returned; both callers
    // let go of it only after this function is done.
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
    // This test also guards the dereference below, since a job without a refusal has a
    // description.
    if (described.refusal) {
        return described.refusal;
    }
    return launch(runner, jobs_folder, job, *described.description);
}

job_starter::job_starter(std::filesystem::path program_folder)
    : jobs_folder_(jobs_folder_of(program_folder)) {}

void job_starter::refuse(const copy_job& copy, const failure_reason& reason) const {
    std::error_code error;
    // In deferred mode a refusal can come before describe has made the folder, so it is made here
    // for the outcome to have a place.
    std::filesystem::create_directories(jobs_folder_, error);
    write_outcome(jobs_folder_, not_started(copy, reason));
}

void job_starter::start_deletion(const deletion_job& deletion) {
    // Done right here in the calling process; system_job_starter hands the work to a runner
    // instead.
    delete_set_aside(deletion);
}

// A copy waiting for finish_starts. The copy itself is kept for the outcome and the answer should
// it be refused; `described` and `refusal` are filled in while it is started, by one thread for
// each entry.
struct system_job_starter::deferred_start {
    copy_job copy;
    runner_start job;
    described_job described;
    std::optional<failure_reason> refusal;
};

system_job_starter::system_job_starter(std::filesystem::path program_folder)
    : system_job_starter(std::move(program_folder), platform::job_runner_path()) {}

system_job_starter::system_job_starter(std::filesystem::path program_folder,
                                       std::filesystem::path runner)
    : job_starter(std::move(program_folder)), runner_(std::move(runner)) {}

// Defined here because destroying the list of deferred starts needs the full type, which only this
// place has.
system_job_starter::~system_job_starter() = default;

void system_job_starter::start(const copy_job& copy) {
    const std::string program = platform::path_text(runner_);
    // Should the runner itself not load, this outcome is written in its place.
    job_outcome failure = not_started(copy, {reason_kind::runner_not_started,
                                             {{"program", program}},
                                             "the job runner could not be started"});
    failure.command = program;
    // The failure is turned into text beforehand and handed over with the path it belongs to, so
    // nothing has to be worked out once the load has failed.
    runner_start job{copy.id, description_path(jobs_folder(), copy.id), description_text(copy),
                     outcome_path(jobs_folder(), copy.id), outcome_text(failure)};
    std::optional<failure_reason> why;
    if (!deferring_) {
        why = start_job_runner(runner_, jobs_folder(), job);
    } else if (!(why = runner_refusal(runner_))) {
        deferred_.push_back({copy, std::move(job), {}, {}});
    }
    if (why) {
        // The outcome is written before the throw, so whoever catches it can already find it on
        // disk.
        refuse(copy, *why);
        throw job_not_started(*why);
    }
}

void system_job_starter::start_deletion(const deletion_job& deletion) {
    // The two empty values are the result path and the failure text, which tell describe that this
    // is a deletion. The refusal is dropped: the description stays for a later start.
    start_job_runner(
        runner_, jobs_folder(),
        {deletion.id, deletion_path(jobs_folder(), deletion.id), deletion_text(deletion), {}, {}});
}

void system_job_starter::defer_starts() {
    deferring_ = true;
}

std::vector<unstarted_copy> system_job_starter::finish_starts() {
    deferring_ = false;
    // Taking the list leaves an empty one behind, so a second call starts nothing twice. It must
    // not change size from here on, as the threads hold references into it.
    std::vector<deferred_start> starts = std::exchange(deferred_, {});
    if (starts.empty()) {
        return {};
    }
    // Each description is written and flushed, then one folder flush makes all their names
    // durable before any runner can act on one; the flushes and the waits for each runner's load
    // run side by side rather than one after another.
    const std::filesystem::path& folder = jobs_folder();
    // One arrival for each copy and one for this thread: three copies make four. The last to
    // arrive runs the flush, and nobody is let through before it is done.
    std::barrier described(static_cast<std::ptrdiff_t>(starts.size() + 1),
                           [&folder]() noexcept { platform::flush_folder(folder); });
    const auto describe_one = [&](deferred_start& start) {
        start.described = describe(runner_, folder, start.job, platform::folder_flush::deferred);
    };
    const auto launch_one = [&](deferred_start& start) {
        start.refusal = start.described.refusal
                            ? start.described.refusal
                            : launch(runner_, folder, start.job, *start.described.description);
        // Let go only now, when the launch has returned or was not tried.
        start.described.description.reset();
    };
    std::vector<deferred_start*> here;
    {
        // The block ends the life of these threads: a jthread joins when destroyed, so all
        // launches are over before the refusals are read.
        std::vector<std::jthread> starting;
        starting.reserve(starts.size());
        for (deferred_start& start : starts) {
            try {
                starting.emplace_back([&] {
                    describe_one(start);
                    described.arrive_and_wait();
                    launch_one(start);
                });
            } catch (const std::system_error&) {
                // No thread to be had: this one is described and started here.
                describe_one(start);
                // Arrives without waiting. A wait here would never end, because this thread's own
                // arrival further down is still to come. With three copies and one of them without
                // a thread, two threads, this arrival and that one make the four.
                static_cast<void>(described.arrive());
                here.push_back(&start);
            }
        }
        // Once this returns, all descriptions are written and the folder is flushed, so the copies
        // kept back may be launched too.
        described.arrive_and_wait();
        for (deferred_start* start : here) {
            launch_one(*start);
        }
    }
    std::vector<unstarted_copy> unstarted;
    for (deferred_start& start : starts) {
        if (start.refusal) {
            // The outcome is written first, because the next line moves the copy and the reason
            // away. Copies that did start are not in the answer.
            refuse(start.copy, *start.refusal);
            unstarted.push_back({std::move(start.copy), std::move(*start.refusal)});
        }
    }
    return unstarted;
}

} // namespace telmaris::jobs
