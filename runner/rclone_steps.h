#pragma once

#include "jobs/copy_job.h"
#include "jobs/failure_reason.h"
#include "jobs/remote_destination.h"

#include <string>
#include <string_view>
#include <vector>

// rclone's argument lists for a copy to a remote, formed apart from running them. Every list
// ends its switches with "--", so a source or a target is never read as one, and forbids rclone
// to wait for a password typed in: the runner has no one to type it.
namespace telmaris::runner {

using rclone_args = std::vector<std::string>;

/// The entries directly in the destination, folders marked by a trailing '/'.
rclone_args list_args(const jobs::remote_place& place);
/// `source` (a folder's contents, or one file) copied into the remote folder `target`.
rclone_args copy_args(std::string_view source, std::string_view target);
/// The remote entry `from` given the name `to`, as one step on the remote.
rclone_args move_args(std::string_view from, std::string_view to);
/// Every file of `source` compared with `target` by size, and by hash where the remote has them;
/// files only on the remote are not looked at.
rclone_args check_args(std::string_view source, std::string_view target);
/// The remote entry `target` removed whole.
rclone_args purge_args(std::string_view target);

/// The staging name of a job at a remote: the long form, as a remote has no path limit to spare.
std::string remote_staging_name(const jobs::copy_job& job);
/// The job id a remote staging name is of; empty for any other name.
std::string staging_id(std::string_view name);

/// The names `list_args` printed, one per line, without the folders' trailing '/'.
std::vector<std::string> listed_names(std::string_view output);

/// Why rclone failed, from its exit status and its error output, against `remote` (the
/// destination as rclone takes it): unreachable, login refused, no room, a password asked, or
/// its last error line.
jobs::failure_reason rclone_failure(int status, std::string_view errors, std::string_view remote);

} // namespace telmaris::runner
