#pragma once

#include "jobs/copy_job.h"
#include "jobs/job_files.h"
#include "runner/program_run.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The steps of one copy job, run by the job runner: leftovers of our own cleared, the staging
// name made fresh, the command run inside it, and the copy flushed to the disk and moved to its
// final name only once it succeeded, a renaming note written in the jobs folder just before.
namespace telmaris::runner {

/// Runs `job`, started at `started`, to its end; the outcome says how it ended (its times are
/// left to the caller). Its renaming note is left in `jobs_folder` for the caller to remove once
/// the outcome is written. `watch`, when given, is told what each command's error output gained
/// as it runs; a command it gives up is ended as a stop ends it, and the job is stopped.
jobs::job_outcome run_copy(const jobs::copy_job& job, const std::filesystem::path& jobs_folder,
                           std::int64_t started, const error_watch* watch = nullptr);

/// The command as one text for a person: arguments holding a blank are quoted.
std::string command_text(const jobs::command& command);

/// The last line of a command's error output, from what was kept of its end.
std::string last_line(std::string_view output);

} // namespace telmaris::runner
