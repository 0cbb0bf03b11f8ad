#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// File operations as the programs need them. Texts in memory are UTF-8; the files hold the
// system's code page, converted here at the boundary.
namespace telmaris::platform {

/// A path from UTF-8 text, and back; the same bytes on every system.
std::filesystem::path to_path(std::string_view utf8);
std::string path_text(const std::filesystem::path& path);

/// Text between the system's code page and UTF-8 (identity where the system speaks UTF-8).
/// to_file_code_page gives nothing when the code page cannot hold the text exactly.
std::optional<std::string> to_file_code_page(std::string_view utf8);
std::string from_file_code_page(std::string_view bytes);

enum class read_outcome { ok, not_found, failed };

struct text_file {
    read_outcome outcome = read_outcome::failed;
    std::string text; ///< UTF-8 when outcome is ok
};

/// Reads a whole file and converts it from the system's code page.
text_file read_text_file(const std::filesystem::path& path);

/// Reads a whole file kept in UTF-8 on every system, such as the journal, as it stands.
text_file read_utf8_file(const std::filesystem::path& path);

/// Writes UTF-8 text in the system's code page to a temporary file beside `path`, flushes it to
/// the disk and renames it over `path`. On failure, a text the code page cannot hold exactly
/// among them, the old file stays as it was.
bool replace_file_whole(const std::filesystem::path& path, std::string_view utf8_text);

/// replace_file_whole without the flushes, for a file worth nothing after a crash (a running
/// job's progress, a stop request). Its temporary is always a file of its own, created afresh:
/// never written through an entry somebody planted beside `path`.
bool replace_file_unflushed(const std::filesystem::path& path, std::string_view utf8_text);

/// Leaves `path` readable and writable by its owner alone, for a file that holds a secret; done
/// to a temporary before it takes its name, so that the secret is never open to others.
bool keep_to_owner(const std::filesystem::path& path);

/// The first half of replace_file_whole, for files that must change together: the text written
/// and flushed to a temporary file beside `path`, whose name is returned; nothing on failure.
std::optional<std::filesystem::path> write_beside(const std::filesystem::path& path,
                                                  std::string_view utf8_text);

/// When a rename reaches the disk: flushed at once, or left to a later flush_folder that makes
/// several renames in one folder durable together.
enum class folder_flush { at_once, deferred };

/// The second half: renames `temporary` over `path`; on failure removes `temporary`.
bool move_into_place(const std::filesystem::path& temporary, const std::filesystem::path& path,
                     folder_flush flush = folder_flush::at_once);

/// Makes the renames done so far in `folder` durable (nothing to do where renames are written
/// through).
void flush_folder(const std::filesystem::path& folder);

/// Deletes one regular file by its exact name. False when there was none or it could not go.
bool delete_file(const std::filesystem::path& path);

/// Removes the entry `name` lying directly in `folder`, with everything in it, resolved under the
/// opened folder without following any link: a link is removed as a link. `name` must be one
/// plain name (no separator, not "." or ".."). True when nothing of that name is left.
bool delete_child(const std::filesystem::path& folder, std::string_view name);

/// Renames the entry `from` lying directly in `folder` to `to` there, in one rename under the
/// opened folder: a link is renamed as a link. Both must be plain names; fails when anything is
/// already called `to`.
bool rename_child(const std::filesystem::path& folder, std::string_view from, std::string_view to);

/// Who the entry at `path` is, its link not followed: a text that stays the same when the entry
/// is renamed within its file system and differs for any other entry; nothing when there is none.
std::optional<std::string> entry_identity(const std::filesystem::path& path);

/// When the entry at `path` itself was put there, seconds since 1970, its link not followed: its
/// status-change time (its creation time on Windows), which a copy that keeps the source's
/// modification time does not carry over; nothing when there is none.
std::optional<std::int64_t> entry_made_time(const std::filesystem::path& path);

/// Removes the temporary files replace_file_whole, replace_file_unflushed and write_beside leave
/// beside `path` when the program writing them dies, recognised by their own name pattern only.
void remove_temporaries_of(const std::filesystem::path& path);

/// The drive ("E:") a path like "E:\\Копии" names when that drive is not there; nothing when the
/// path names no drive letter (always so on POSIX) or its drive is present.
std::optional<std::string> absent_drive(std::string_view path);

/// The folder of the running program, where the task files live.
std::filesystem::path program_folder();

} // namespace telmaris::platform
