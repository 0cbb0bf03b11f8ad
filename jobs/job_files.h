#pragma once

#include "jobs/copy_job.h"
#include "jobs/failure_reason.h"
#include "jobs/job_state.h"
#include "platform/job_description.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files of a job in the program folder's jobs folder: its description, held by the job runner
// while the job runs; its renaming note, written just before the copy gets its final name; its
// outcome, written whole once it has ended; and that outcome retired once it was credited.
namespace telmaris::jobs {

inline constexpr std::string_view description_extension = ".job";
inline constexpr std::string_view outcome_extension = ".outcome";
inline constexpr std::string_view renaming_extension = ".renaming";
inline constexpr std::string_view credited_extension = ".credited";

std::filesystem::path jobs_folder_of(const std::filesystem::path& program_folder);
std::filesystem::path description_path(const std::filesystem::path& jobs_folder,
                                       std::string_view id);
std::filesystem::path outcome_path(const std::filesystem::path& jobs_folder, std::string_view id);
std::filesystem::path renaming_path(const std::filesystem::path& jobs_folder, std::string_view id);
std::filesystem::path credited_path(const std::filesystem::path& jobs_folder, std::string_view id);

/// What a copy linked to the one before holds: files shared with it through hard links, files of
/// its own, and the bytes of those.
struct link_counts {
    long long linked_files = 0;
    long long copied_files = 0;
    long long new_bytes = 0;
    bool operator==(const link_counts&) const = default;
};

/// How one job ended.
struct job_outcome {
    copy_job job;
    job_state state = job_state::failed;
    std::string command;      ///< the command that failed or could not start, as one text
    int exit_status = 0;      ///< of the failed command
    std::string error_line;   ///< the last line of its error output
    failure_reason reason;    ///< why, when it did not succeed
    std::int64_t started = 0; ///< seconds since 1970
    std::int64_t ended = 0;
    /// A folder copy made with errors: the source files that could not be read or vanished
    /// while it was made, each by its full path. The copy stands without them under its final
    /// name and the state is succeeded, so it is credited as any copy is (counted, recorded,
    /// rotated); a non-empty list makes it a copy with errors, to be told as a warning. Empty
    /// for every other outcome: any other error fails the copy.
    std::vector<std::string> unreadable_files;
    /// A copy made linked to the one before; nothing for one made whole.
    std::optional<link_counts> linked;
    /// A folder copy made under its item's rules: how many source files they left out.
    std::optional<long long> left_out_files{};

    bool made_with_errors() const { return !unreadable_files.empty(); }
};

std::string description_text(const copy_job& job);
/// Nothing when the text is not a whole description with a safe id.
std::optional<copy_job> parse_description(std::string_view text);
/// The description of `job` created in `jobs_folder` and held; nothing when a file of its name is
/// already there or it cannot be written.
std::unique_ptr<platform::held_description>
hold_description(const std::filesystem::path& jobs_folder, const copy_job& job);

std::string outcome_text(const job_outcome& outcome);
/// Nothing unless the text is a whole outcome with a safe id, a success at destination 1 or 2.
std::optional<job_outcome> parse_outcome(std::string_view text);

/// The outcome written whole to its file in `jobs_folder`.
bool write_outcome(const std::filesystem::path& jobs_folder, const job_outcome& outcome);

/// Written durably by a runner before it renames its staged copy: the succeeded outcome it is
/// about to write, and who the staged entry is (entry_identity). A runner killed after the rename
/// is known by the entry of that identity standing under the copy's final name.
struct renaming_note {
    job_outcome outcome;
    std::string staged_entry;
};

std::string renaming_note_text(const renaming_note& note);
/// Nothing unless the text is a whole note of a succeeded outcome with a safe id at destination
/// 1 or 2.
std::optional<renaming_note> parse_renaming_note(std::string_view text);
bool write_renaming_note(const std::filesystem::path& jobs_folder, const renaming_note& note);

/// After a credit: the outcome of `id` renamed to its `.credited` file, so that a description its
/// killed runner left is known as credited; removed at once when the description is gone.
void retire_outcome(const std::filesystem::path& jobs_folder, std::string_view id);

/// A job that did not start, and why.
job_outcome not_started(const copy_job& job, failure_reason reason);

/// Whether `outcome` is a copy tried again that found its remote still unreachable, as the
/// journal already tells: its runner journals nothing, and Monitor tells how the wait ended.
bool told_before(const job_outcome& outcome);

/// The files of `jobs_folder` with `extension`, in the order of their names (the order the jobs
/// started in).
std::vector<std::filesystem::path> job_files(const std::filesystem::path& jobs_folder,
                                             std::string_view extension);

/// Whether `id` may name a job's files: 1 to 64 digits, letters and '-'.
bool is_safe_job_id(std::string_view id);

/// The id of a job file: its name without the extension.
std::string job_id_of(const std::filesystem::path& file);

} // namespace telmaris::jobs
