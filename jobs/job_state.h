#pragma once

// Where a job stands: what its outcome file tells once it has ended.
namespace telmaris::jobs {

enum class job_state {
    running,
    succeeded,   ///< the command succeeded and the copy stands under its final name
    failed,      ///< a step or the command failed; nothing stands under the final name
    not_started, ///< the command could not be started, or the copy was refused
    stopped,     ///< ended on request before it was done; staging removed, old copies untouched
};

} // namespace telmaris::jobs
