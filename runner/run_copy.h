#pragma once

#include "jobs/copy_job.h"
#include "jobs/job_files.h"
#include "runner/program_run.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The steps of one copy job, run by the job runner: leftovers of our own cleared, the staging
// name made fresh, the command run inside it, and the copy flushed to the disk and given its
// name only once it succeeded. How it takes its name is the one step a restore does its own way.
namespace telmaris::runner {

class copy_staging;

/// How a filled and flushed staging folder takes its name, a note in the jobs folder written
/// first so that a runner killed in the step can be settled.
class staging_naming {
public:
    virtual ~staging_naming() = default;
    /// Gives what `staging` holds (or the archive `archive` in it) its name; `made` is the job's
    /// outcome should it succeed. Why not, nothing when it did.
    virtual std::optional<jobs::failure_reason>
    take(copy_staging& staging, const jobs::job_outcome& made, const std::string& archive) = 0;
};

/// Runs `job`, started at `started`, to its end; the outcome says how it ended (its times are
/// left to the caller). Without `naming`, the copy takes its final name after its renaming note,
/// which is left in `jobs_folder` for the caller to remove once the outcome is written. `watch`,
/// when given, is told what each command's error output gained as it runs; a command it gives up
/// is ended as a stop ends it, and the job is stopped.
jobs::job_outcome run_copy(const jobs::copy_job& job, const std::filesystem::path& jobs_folder,
                           std::int64_t started, const error_watch* watch = nullptr,
                           staging_naming* naming = nullptr);

/// The command as one text for a person: arguments holding a blank are quoted.
std::string command_text(const jobs::command& command);

/// The last line of a command's error output, from what was kept of its end.
std::string last_line(std::string_view output);

} // namespace telmaris::runner
