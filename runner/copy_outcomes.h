#pragma once

#include "platform/job_files.h"

#include <string>
#include <utility>
#include <vector>

// The two ends a copy job comes to, the same on every system.
namespace telmaris::runner {

inline platform::job_outcome failure(const platform::copy_job& job, std::string reason) {
    platform::job_outcome outcome;
    outcome.job = job;
    outcome.state = platform::job_state::failed;
    outcome.reason = std::move(reason);
    return outcome;
}

/// Made and in place, without the source files named in `left_out`.
inline platform::job_outcome success(const platform::copy_job& job,
                                     std::vector<std::string> left_out) {
    platform::job_outcome outcome;
    outcome.job = job;
    outcome.state = platform::job_state::succeeded;
    outcome.unreadable_files = std::move(left_out);
    return outcome;
}

} // namespace telmaris::runner
