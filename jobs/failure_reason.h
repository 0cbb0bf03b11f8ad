#pragma once

#include "jobs/field_lines.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Why a copy failed, was refused or was skipped: a kind and its fields, so that every program
// can tell it in its own words, and the English sentence the journal keeps for scripts.
namespace telmaris::jobs {

enum class reason_kind {
    unknown, ///< an outcome or journal line written before kinds, or by nobody we know
    copy_overlaps_source,
    destination_missing,
    destination_not_folder,
    destination_unopenable,
    staging_refused,
    staging_unopenable,
    path_too_long,
    command_not_started,
    command_failed,
    command_hung,
    copy_incomplete,
    entry_not_copied, ///< a file or folder of the source could not be put in the copy
    archive_missing,
    archive_not_file,
    not_flushed,
    note_unwritable,
    rename_failed,
    name_not_plain,
    path_not_in_destination,
    runner_missing,
    runner_not_executable,
    runner_not_started,
    runner_stopped,
    description_unwritable,
    description_unreadable,
    source_not_absolute,
    destination_not_absolute,
    copy_path_busy,
    copy_path_recorded,
    copy_running, ///< a copy of the same source to the same folder is being made now
    not_recorded, ///< the copy stands, but the ledger could not take it
    restore_target_exists,
    target_folder_missing,
    source_not_set_aside,
    target_not_replaceable,
    target_appeared,
    nothing_restored,
    archive_damaged,
    copy_not_compared,
    restore_stopped,
    remote_not_valid,      ///< an `rclone:` destination rclone could misread
    rclone_missing,        ///< rclone is neither on PATH nor where options.ini says
    remote_unreachable,    ///< the remote's machine or service did not answer
    remote_login_refused,  ///< the remote answered, but refused the credentials
    remote_no_room,        ///< the remote's disk or quota is full
    remote_password_asked, ///< rclone wanted a password typed in; no one is there to type it
    remote_failed,         ///< rclone failed otherwise; its last error line is kept
    remote_check_failed,   ///< the copy on the remote differs from its source
    source_missing,        ///< the item's source file or folder is not there
    archiver_missing,      ///< the archive command's program is not there
    drive_missing,         ///< the drive letter a destination or restore folder names is not there
};

/// Every kind but unknown, in the order above.
std::vector<reason_kind> known_reason_kinds();

/// The kind's stable token ("destination-missing"); empty for unknown.
std::string_view reason_token(reason_kind kind);
/// The kind a token names; unknown for any other text.
reason_kind reason_kind_named(std::string_view token);

/// What a system error was, in the few words a user acts on; `other` keeps the system's text.
inline constexpr std::string_view cause_no_access = "no-access";
inline constexpr std::string_view cause_read_only = "read-only";
inline constexpr std::string_view cause_no_room = "no-room";
inline constexpr std::string_view cause_exists = "exists";
inline constexpr std::string_view cause_other = "other";

struct failure_reason {
    reason_kind kind = reason_kind::unknown;
    std::vector<std::pair<std::string, std::string>> fields; ///< in the order they were given
    std::string english;                                     ///< the whole sentence, for people

    /// The value of field `key`; empty when there is none.
    std::string field(std::string_view key) const;
    bool operator==(const failure_reason&) const = default;
};

/// A reason of a kind we know not: only its English, as an old outcome or line gives it.
failure_reason unknown_reason(std::string english);

/// The journal's detail for `reason` followed by `english`: the token, each field as
/// key="value" (a '"' in a value doubled), a colon and the English, as in
/// `destination-missing folder="/b": the destination folder /b does not exist`. Only the English
/// for a reason of unknown kind.
std::string reason_detail(const failure_reason& reason, std::string_view english);

/// The reason a detail written by reason_detail tells, its English being the rest of the
/// detail; a reason of unknown kind with the whole detail as its English for any other text.
failure_reason reason_of_detail(std::string_view detail);

/// The reason's kind and fields as `reason_kind` and `reason_field` lines of our own files, its
/// English left to the file's own `reason` line; nothing for a reason of unknown kind.
void add_reason_fields(field_writer& out, const failure_reason& reason);

enum class taken_field {
    other,  ///< not a line of a reason
    taken,  ///< put into the reason
    broken, ///< a reason's line no writer writes
};
/// Takes a line written by add_reason_fields into `reason`.
taken_field take_reason_field(failure_reason& reason, const field& f);

/// The drive `folder` names is not there: told as such, not as a missing folder.
failure_reason drive_missing(const std::string& drive, const std::string& folder);

} // namespace telmaris::jobs
