#pragma once

#include "jobs/command.h"
#include "jobs/copy_job.h"
#include "jobs/job_files.h"
#include "platform/descriptor_posix.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A folder copy that shares every file unchanged since the copy before through a hard link:
// rsync fills the staging folder, linking what it finds unchanged in that copy, never writing in
// it. Where it cannot be made so, the job's own commands make the copy whole.
namespace telmaris::runner {

/// A file of the copy that could not be given a file of its own: its name inside the copy and
/// the system's error.
struct unshare_failure {
    std::string name;
    int error = 0;
};

/// The staging copy once every file of it is its own or the copy before's.
struct settled_copy {
    jobs::link_counts counts; ///< files linked to the copy before, those of its own, their bytes
    std::optional<unshare_failure> error;
};

class linked_copy {
public:
    /// Decides how `job` is made in its fresh staging folder `staging_fd` inside `dest_fd`:
    /// linked when the job names a copy to link from that is still a folder directly in the
    /// destination, and a file made in the staging folder can be linked there. A destination that
    /// takes no links is journaled through `jobs_folder`.
    linked_copy(const jobs::copy_job& job, int dest_fd, int staging_fd,
                const std::filesystem::path& jobs_folder);

    bool linked() const { return previous_.has_value(); }
    /// The commands that fill the staging folder: rsync's, or the job's own when not linked;
    /// rsync's too, given `selection`, its switches choosing the entries to copy.
    std::vector<jobs::command> commands(const jobs::copy_job& job,
                                        const std::vector<std::string>& selection) const;
    /// Gives each file of the filled staging copy that rsync linked to anything but the copy
    /// before's file of its name (one of `job`'s source files, or a file outside both copies) a
    /// file of its own, then counts the copy's files.
    settled_copy settle(int staging_fd, const jobs::copy_job& job) const;

private:
    std::optional<platform::fd_guard> previous_; ///< the copy linked from, while linked
};

} // namespace telmaris::runner
