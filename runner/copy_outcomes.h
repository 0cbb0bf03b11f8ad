#pragma once

#include "jobs/job_files.h"

#include <string>
#include <utility>
#include <vector>

// The two ends a copy job comes to, the same on every system.
namespace telmaris::runner {

inline jobs::job_outcome failure(const jobs::copy_job& job, jobs::failure_reason reason) {
    jobs::job_outcome outcome;
    outcome.job = job;
    outcome.state = jobs::job_state::failed;
    outcome.reason = std::move(reason);
    return outcome;
}

/// Ended on request before it was done: nothing new stands, the old copies are as they were.
inline jobs::job_outcome stopped(const jobs::copy_job& job) {
    jobs::job_outcome outcome;
    outcome.job = job;
    outcome.state = jobs::job_state::stopped;
    return outcome;
}

/// Made and in place, without the source files named in `left_out`.
inline jobs::job_outcome success(const jobs::copy_job& job, std::vector<std::string> left_out) {
    jobs::job_outcome outcome;
    outcome.job = job;
    outcome.state = jobs::job_state::succeeded;
    outcome.unreadable_files = std::move(left_out);
    return outcome;
}

} // namespace telmaris::runner
