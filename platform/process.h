#pragma once

#include "platform/command.h"

#include <memory>
#include <vector>

// Starting the outside commands that make the copies.
namespace telmaris::platform {

enum class job_state {
    running,
    succeeded,      ///< every command started and the last one exited 0
    not_started,    ///< some command could not be started
    exited_nonzero, ///< every command started, the last one exited non-zero
};

/// A running or ended job: the commands of one destination, run one after the other.
class job {
public:
    virtual ~job() = default;
    /// Never blocks.
    virtual job_state poll() = 0;
};

class job_starter {
public:
    virtual ~job_starter() = default;
    /// Starts the commands in the background, each once the one before has ended, and returns
    /// at once. The job outlives the program that started it.
    virtual std::unique_ptr<job> start(std::vector<command> commands) = 0;
};

/// Starts real processes.
class system_job_starter final : public job_starter {
public:
    std::unique_ptr<job> start(std::vector<command> commands) override;
};

} // namespace telmaris::platform
