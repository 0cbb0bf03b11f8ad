#pragma once

#include "platform/process.h"
#include "tests/support/files.h"

#include <chrono>
#include <thread>
#include <vector>

namespace telmaris::test {

/// Polls `done` until it holds or 30 seconds have passed; true when it held.
template <class Predicate> bool eventually(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// How the job ended, or running when it did not end in time.
inline platform::job_state wait_for(platform::job& job) {
    platform::job_state state = platform::job_state::running;
    eventually([&] {
        state = job.poll();
        return state != platform::job_state::running;
    });
    return state;
}

inline platform::job_state run_to_end(std::vector<platform::command> commands) {
    platform::system_job_starter starter;
    return wait_for(*starter.start(std::move(commands)));
}

} // namespace telmaris::test
