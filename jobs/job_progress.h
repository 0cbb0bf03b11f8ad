#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// How far a running copy is, and a window's request that it stop: two files beside the job's
// description, each written whole, both gone with the job's other files.
namespace telmaris::jobs {

inline constexpr std::string_view progress_extension = ".progress";
inline constexpr std::string_view stop_extension = ".stop";

std::filesystem::path progress_path(const std::filesystem::path& jobs_folder, std::string_view id);
std::filesystem::path stop_path(const std::filesystem::path& jobs_folder, std::string_view id);

/// One reading of a running copy: what its staging folder holds against what its source holds.
struct job_progress {
    std::int64_t files_done = 0;
    std::int64_t files_total = 0;
    std::int64_t bytes_done = 0;
    std::int64_t bytes_total = 0;
    std::int64_t started = 0; ///< seconds since 1970
    std::int64_t updated = 0;
    /// An archive's: what is done is the archive's size so far, not the files copied.
    bool archive = false;
    bool operator==(const job_progress&) const = default;
};

std::string progress_text(const job_progress& progress);
/// Nothing unless the text is a whole reading with no negative count; `archive` may be missing.
std::optional<job_progress> parse_progress(std::string_view text);

/// The reading written whole over the last one; not flushed: it is worth nothing after a crash.
bool write_progress(const std::filesystem::path& jobs_folder, std::string_view id,
                    const job_progress& progress);
/// The last whole reading of job `id`; nothing before the first one or after the job.
std::optional<job_progress> read_progress(const std::filesystem::path& jobs_folder,
                                          std::string_view id);

/// Asks the runner of job `id` to end its copy; it looks for the request every second.
bool request_stop(const std::filesystem::path& jobs_folder, std::string_view id);
bool stop_requested(const std::filesystem::path& jobs_folder, std::string_view id);

/// The progress file, its temporary and the stop request of job `id`, once the job has ended.
void remove_progress_files(const std::filesystem::path& jobs_folder, std::string_view id);

} // namespace telmaris::jobs
