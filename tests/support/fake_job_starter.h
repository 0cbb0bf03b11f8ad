#pragma once

#include "platform/process.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace telmaris::test {

/// Records every job it is asked to start; each job ends as the test says.
class fake_job_starter final : public platform::job_starter {
public:
    struct started_job {
        std::vector<platform::command> commands;
        std::shared_ptr<platform::job_state> state;
    };

    /// The state new jobs have when they start (succeeded: they end at once).
    platform::job_state next_state = platform::job_state::succeeded;

    std::unique_ptr<platform::job> start(std::vector<platform::command> commands) override {
        auto state = std::make_shared<platform::job_state>(next_state);
        jobs.push_back({std::move(commands), state});
        return std::make_unique<handle>(state);
    }

    /// Ends a running job.
    void finish(std::size_t index, platform::job_state state) { *jobs.at(index).state = state; }

    std::vector<started_job> jobs;

private:
    class handle final : public platform::job {
    public:
        explicit handle(std::shared_ptr<platform::job_state> state) : state_(std::move(state)) {}
        platform::job_state poll() override { return *state_; }

    private:
        std::shared_ptr<platform::job_state> state_;
    };
};

} // namespace telmaris::test
