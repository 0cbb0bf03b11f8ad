#pragma once

#include "platform/copy_job.h"
#include "platform/job_files.h"

// The steps of one copy job, run by the job runner: leftovers of our own cleared, the staging
// name made fresh, the command run inside it, and the copy moved to its final name only once
// it succeeded.
namespace telmaris::runner {

/// Runs `job` to its end; the outcome says how it ended (its times are left to the caller).
platform::job_outcome run_copy(const platform::copy_job& job);

/// The command as one text for a person: arguments holding a blank are quoted.
std::string command_text(const platform::command& command);

/// The last line of a command's error output, from what was kept of its end.
std::string last_line(std::string_view output);

} // namespace telmaris::runner
