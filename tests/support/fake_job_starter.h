#pragma once

#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "platform/job_description.h"
#include "taskstore/outcome_entry.h"
#include "taskstore/run_journal.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace telmaris::test {

/// Records every job it is asked to start and runs none: each job holds its description, as a
/// running job does, until the test ends it, and then writes the outcome the test says. Deletions
/// are recorded, never done.
class fake_job_starter final : public jobs::job_starter {
public:
    explicit fake_job_starter(const std::filesystem::path& program_folder)
        : job_starter(program_folder) {}

    struct started_job {
        jobs::copy_job job;
        jobs::job_state state = jobs::job_state::running;
        std::unique_ptr<platform::held_description> description;
    };

    /// How new jobs end when they start (succeeded: at once); running leaves them running.
    jobs::job_state next_state = jobs::job_state::succeeded;
    /// Called as each job starts, for a test to act in the middle of a tick.
    std::function<void()> on_start;
    /// When set, every start throws as for a missing runner of this path.
    std::string start_failure;
    /// When set, the reason every failed job gives in place of cp's failure.
    std::optional<jobs::failure_reason> failure;
    /// When set, each outcome is journaled there, as the runner journals it (or leaves it out).
    const taskstore::run_journal* journal = nullptr;

    void start(const jobs::copy_job& copy) override {
        if (on_start) {
            on_start();
        }
        if (!start_failure.empty()) {
            throw jobs::job_not_started(
                jobs::failure_reason{jobs::reason_kind::runner_missing,
                                     {{"program", start_failure}},
                                     "the job runner " + start_failure + " is missing"});
        }
        std::error_code error;
        std::filesystem::create_directories(jobs_folder(), error);
        started_job& started = jobs.emplace_back();
        started.job = copy;
        started.description = jobs::hold_description(jobs_folder(), copy);
        if (!started.description) {
            throw std::runtime_error("the fake job's description cannot be written");
        }
        if (next_state != jobs::job_state::running) {
            finish(jobs.size() - 1, next_state);
        }
    }

    /// Ends a running job as `state` says, as its runner would: outcome, then no description.
    void finish(std::size_t index, jobs::job_state state) {
        started_job& started = jobs.at(index);
        started.state = state;
        jobs::job_outcome outcome;
        outcome.job = started.job;
        outcome.state = state;
        // In the runner's kinds, so that every window tells them in its own words.
        if (state == jobs::job_state::failed && failure) {
            outcome.reason = *failure;
        } else if (state == jobs::job_state::failed) {
            outcome.reason = {jobs::reason_kind::command_failed,
                              {{"program", "cp"}, {"status", "1"}, {"line", "cp: ended so"}},
                              "ended so by the test"};
        } else if (state == jobs::job_state::not_started) {
            outcome.reason = {jobs::reason_kind::command_not_started,
                              {{"program", "cp"}, {"error", "ended so"}},
                              "ended so by the test"};
        }
        jobs::write_outcome(jobs_folder(), outcome);
        if (journal != nullptr && !jobs::told_before(outcome)) {
            journal->write_all(taskstore::outcome_entries(outcome));
        }
        std::error_code error;
        std::filesystem::remove(jobs::description_path(jobs_folder(), started.job.id), error);
        started.description.reset();
    }

    /// Recorded and left undone, each holding its description as a runner still deleting does.
    void start_deletion(const jobs::deletion_job& deletion) override {
        std::error_code error;
        std::filesystem::create_directories(jobs_folder(), error);
        deletions.push_back(deletion);
        held_deletions_.push_back(platform::held_description::create(
            jobs::deletion_path(jobs_folder(), deletion.id), jobs::deletion_text(deletion)));
    }

    std::vector<started_job> jobs;
    std::vector<jobs::deletion_job> deletions;

private:
    std::vector<std::unique_ptr<platform::held_description>> held_deletions_;
};

} // namespace telmaris::test
