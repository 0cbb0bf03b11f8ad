#pragma once

#include "jobs/copy_job.h"
#include "jobs/failure_reason.h"
#include "jobs/remote_destination.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// rclone's argument lists for a copy to a remote, formed apart from running them. Every list
// ends its switches with "--", so a source or a target is never read as one, and forbids rclone
// to wait for a password typed in: the runner has no one to type it.
namespace telmaris::tools {

using rclone_args = std::vector<std::string>;

/// The entries directly in the destination, folders marked by a trailing '/'.
rclone_args list_args(const jobs::remote_place& place);
/// The entries directly in the remote folder `target`.
rclone_args list_args(std::string_view target);
/// `source` (a folder's contents, or one file) copied into the new remote folder `target`, each
/// file's hash compared as it lands where both sides have one, with transfer counts; only the
/// files `files_from` lists, one a line, when it is given.
rclone_args copy_args(std::string_view source, std::string_view target,
                      std::string_view files_from = {});
/// The remote entry `from` given the name `to`, as one step on the remote.
rclone_args move_args(std::string_view from, std::string_view to);
/// Every file of `source` (or of those `files_from` lists) found in `target` with its size; files
/// only on the remote are not looked at.
rclone_args check_args(std::string_view source, std::string_view target,
                       std::string_view files_from = {});
/// The remote entry `target` removed whole.
rclone_args purge_args(std::string_view target);
/// The same, tried once only: for a remote that has just stopped answering.
rclone_args purge_once_args(std::string_view target);

/// The staging name of a job at a remote: the long form, as a remote has no path limit to spare.
std::string remote_staging_name(const jobs::copy_job& job);
/// The job id a remote staging name is of; empty for any other name.
std::string staging_id(std::string_view name);
/// The job id a folder holding a copy moved aside (`.telmaris-replaced-<id>`) is of; empty for
/// any other name.
std::string replaced_id(std::string_view name);

/// The names `list_args` printed, one per line, without the folders' trailing '/'.
std::vector<std::string> listed_names(std::string_view output);

/// Whether `line` of rclone's error output tells that the remote cannot be reached, in the words
/// `rclone_failure` reads as unreachable.
bool tells_unreachable(std::string_view line);

/// What the copy's transfer count `line` says has gone across ("1.2 KiB (xfr#7"), without the
/// total, the speed and the time left; nothing for any other line.
std::optional<std::string> transfer_progress(std::string_view line);

/// Why rclone failed, from its exit status and its error output, against `remote` (the
/// destination as rclone takes it): unreachable, login refused, no room, a password asked, or
/// its last error line.
jobs::failure_reason rclone_failure(int status, std::string_view errors, std::string_view remote);

/// Why a step given up while it ran failed: the remote stopped answering for a minute, told with
/// the same fields as `rclone_failure`'s; or no room there, when rclone had said so.
jobs::failure_reason rclone_given_up(int status, std::string_view errors, std::string_view remote);

/// `args` with rclone's transfer count told every ten seconds on its error output, after the
/// command: how the watch sees files still going across.
rclone_args with_transfer_counts(rclone_args args);

/// Any other step's list in the same form: `head` (the command and its switches), the password
/// refused, "--", then `operands`.
rclone_args rclone_command(std::initializer_list<std::string_view> head,
                           std::initializer_list<std::string_view> operands);

} // namespace telmaris::tools
