#pragma once

#include "jobs/failure_reason.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A copy, or one file or folder inside it, put back by a job runner, or a copy checked: started
// from the copies window, described in the jobs folder and held by its runner while it works, its
// result written beside the description when it ends. Nothing of it is ever credited: the ledger
// and the copy counts stay as they are.
namespace telmaris::jobs {

inline constexpr std::string_view restore_extension = ".restore";
inline constexpr std::string_view restore_result_extension = ".restored";
/// Written by the runner just before its final move: who the restored entry is.
inline constexpr std::string_view restore_note_extension = ".restoring";

/// Between the source's name and the time in the name a restore in place sets the source aside
/// under: only an entry of that form is ever renamed back when a restore is settled.
inline constexpr std::string_view aside_infix = ".перед-восстановлением-";

/// The name `name` is set aside under at `stamp`: a file's mark goes before its extension, so the
/// file keeps its type; a folder, or a name with no extension, takes the mark at its end.
std::string aside_name_of(std::string_view name, bool folder, std::string_view stamp);

/// Whether `aside` is a name `name` may have been set aside under, in either form (descriptions
/// written before the mark moved ahead of the extension have it at the end of every name).
bool is_aside_of(std::string_view aside, std::string_view name);

enum class restore_action {
    restore_to,       ///< into a folder the user chose, under the entry's own name
    restore_in_place, ///< the source set aside in its own folder, the copy put in its place
    check,            ///< a folder copy compared with the source, or an archive tested
};

struct restore_job {
    std::string id;
    restore_action action = restore_action::restore_to;
    int item = 0;
    int destination = 0;
    std::string copy_path; ///< the copy as it lies in its destination folder
    /// What is put back: the copy's own content (the copy folder, or the file or archive's top
    /// entry), or one file or folder inside it; a path for a folder copy, a path inside the
    /// archive for an archive, empty for the archive's whole content.
    std::string entry;
    /// What is put back is a folder: a remote entry is fetched with its empty folders then, a
    /// file by itself. Config knows it from the listing; the runner cannot ask a remote cheaply.
    bool folder = false;
    std::string target_folder; ///< where it lands
    std::string name;          ///< the name it lands under, directly in target_folder
    /// restore_to: the user agreed to replace what stood under `name` when the job was started;
    /// it is set aside as `aside_name`. Without it the runner refuses to replace anything, also
    /// what appeared since.
    bool replace = false;
    /// What stood under `name` is renamed to this beside it: in place always, restore_to when
    /// `replace`.
    std::string aside_name;
    std::string seven_zip;    ///< an archive: the 7-Zip program that extracts or tests it
    std::string source;       ///< check: the item's source the copy is compared with
    bool compare_all = false; ///< check: every file's bytes compared, not a sample
    bool operator==(const restore_job&) const = default;
};

/// How a restore or a check ended.
struct restore_result {
    std::string id;
    restore_action action = restore_action::restore_to;
    bool succeeded = false;
    /// A check: whether it could be made at all; `succeeded` then says the copy is the same.
    bool checked = false;
    std::string copy_path;
    std::string restored_path; ///< restored: where it now stands
    std::string set_aside_as;  ///< restored: the name what stood there was set aside under
    std::string reason;        ///< when it failed, or what differs, in words
    /// Why it failed or could not check, its English being `reason`; unknown for a success, for
    /// a check that found differing files, and for a result written before kinds.
    failure_reason failure;
    int differing = 0;                        ///< a check: how many files differ
    std::vector<std::string> first_differing; ///< a check: the first few, by their paths
    bool operator==(const restore_result&) const = default;
};

std::filesystem::path restore_path(const std::filesystem::path& jobs_folder, std::string_view id);
std::filesystem::path restore_result_path(const std::filesystem::path& jobs_folder,
                                          std::string_view id);
std::filesystem::path restore_note_path(const std::filesystem::path& jobs_folder,
                                        std::string_view id);

std::string restore_text(const restore_job& job);
/// Whether `text` is meant as a restore's description, whole or not: its runner answers one it
/// cannot read with a restore's result, never with a copy's outcome.
bool names_restore(std::string_view text);
/// Nothing when the text is not a whole description of a restore or check with a safe id that is
/// not an interim's, a source set aside only under its aside form.
std::optional<restore_job> parse_restore(std::string_view text);

std::string restore_result_text(const restore_result& result);
std::optional<restore_result> parse_restore_result(std::string_view text);
/// The result written whole to its file in `jobs_folder`.
bool write_restore_result(const std::filesystem::path& jobs_folder, const restore_result& result);
/// The result of job `id` once it is there whole; nothing while it runs.
std::optional<restore_result> read_restore_result(const std::filesystem::path& jobs_folder,
                                                  std::string_view id);

/// The two staging names of `job` in its target folder: the one its entry is made in, and the one
/// a runner of an earlier version renamed that staging to, still cleared when a restore is settled.
std::string restore_staging_name(const restore_job& job);
std::string restore_interim_name(const restore_job& job);

/// A result of `job` that has not succeeded: nothing yet when `why` is of unknown kind and empty.
restore_result restore_failure(const restore_job& job, failure_reason why);
/// `job` restored to its name, what stood there set aside when `set_aside`.
restore_result restore_success(const restore_job& job, bool set_aside);

/// Starts the job runner `runner` on `job` in the background; why it could not be started
/// (its failed result is then written), nothing when it started.
std::optional<std::string> start_restore(const std::filesystem::path& jobs_folder,
                                         const std::filesystem::path& runner,
                                         const restore_job& job);

/// Settles every restore in `jobs_folder` whose runner died, from what is on the disk: the entry
/// its note names standing under the job's name is restored; otherwise what was set aside is put
/// back when nothing took its place and a failed result is written when there is none. The job's
/// staging names in its target folder and its files in `jobs_folder` are removed. A description
/// somebody holds is left alone, and so are one that is not whole (parse_restore) and one whose id
/// is not its file's name or is a copy's: the staging it names is another job's. A result a day old
/// whose job is gone is removed: the window that would have read it was closed. Returns the
/// descriptions so left alone that no runner holds, each with why.
struct refused_restore {
    std::filesystem::path file;
    std::string why;
};
std::vector<refused_restore> settle_stopped_restores(const std::filesystem::path& jobs_folder);

} // namespace telmaris::jobs
