#pragma once

#include "jobs/copy_job.h"
#include "jobs/job_files.h"
#include "runner/copy_progress.h"
#include "runner/program_run.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a copy's steps need of the system it runs on: its staging folder made, filled by the
// commands (or linked), flushed, and moved into place; the steps themselves are `run_copy`'s.
namespace telmaris::runner {

/// What filling the staging folder came to.
struct staged_fill {
    std::optional<jobs::job_outcome> ended;  ///< the job's end when it failed or was stopped
    std::vector<std::string> done_without;   ///< source files the copy did without
    std::optional<long long> left_out_files; ///< source files the item's rules left out, if any
};

class copy_staging {
public:
    virtual ~copy_staging() = default;
    /// The destination folder opened, dead jobs' staging folders cleared and this job's made
    /// fresh and held: why not, when it could not be.
    virtual std::optional<jobs::failure_reason> make() = 0;
    /// The staging folder, for the progress readings.
    virtual std::filesystem::path path() const = 0;
    /// Fills the staging folder by the job's commands, or linked to the copy before; `watch`,
    /// when given, is told what each command's error output gained.
    virtual staged_fill fill(copy_progress& progress, const error_watch* watch) = 0;
    /// Once no progress is measured: a linked copy's files made its own, its counts taken.
    virtual std::optional<jobs::failure_reason>
    settle(std::optional<jobs::link_counts>& counts) = 0;
    /// The one file the archiver left in the staging folder: its name, or why there is none.
    virtual std::optional<jobs::failure_reason> archive_made(std::string& name) = 0;
    /// What was copied, on the disk.
    virtual std::optional<jobs::failure_reason> flush() = 0;
    /// The identity of what takes the final name: the staging folder, or the archive in it.
    virtual std::optional<std::string> identity(const std::string& archive) const = 0;
    /// Gives the copy (or the archive `archive` in it) its final name; an old copy of that name
    /// goes once the new one's name is on the disk.
    virtual std::optional<jobs::failure_reason> move_into_place(const std::string& archive) = 0;
    /// The staging folder and all in it removed.
    virtual void remove() = 0;
};

/// The staging of `job` on this system, in its destination folder.
std::unique_ptr<copy_staging> local_staging(const jobs::copy_job& job,
                                            const std::filesystem::path& jobs_folder);

} // namespace telmaris::runner
