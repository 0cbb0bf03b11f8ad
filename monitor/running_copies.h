#pragma once

#include "jobs/copy_job.h"
#include "jobs/job_progress.h"
#include "taskstore/progress_text.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace telmaris::monitor {

/// One running copy as read from the jobs folder: its job and its last progress reading.
struct running_copy {
    jobs::copy_job job;
    std::optional<jobs::job_progress> progress;
    /// Its stop was asked for: it ends within seconds.
    bool stopping = false;
};

/// The copies running now, each with its estimate, in the window's words.
class progress_lines {
public:
    /// Takes the copies running now; those gone are forgotten. True when any line changed.
    bool update(const std::vector<running_copy>& copies);
    /// "Пункт 1 (/docs), место назначения 2: скопировано 120 из 3000 файлов, 4,5 из 120 МБ", one
    /// per running copy in the order they started; "…: подсчёт файлов" before the first reading,
    /// "…: останавливается…" once its stop is asked for.
    const std::vector<std::string>& lines() const { return lines_; }
    /// The same lines short, for a tooltip: "Пункт 1, место 2: скопировано 40 %".
    const std::vector<std::string>& short_lines() const { return short_lines_; }
    /// The ids of the copies running now.
    std::vector<std::string> ids() const;

private:
    std::map<std::string, taskstore::progress_estimate> estimates_;
    std::vector<std::string> ids_;
    std::vector<std::string> lines_;
    std::vector<std::string> short_lines_;
};

/// The copies running in `jobs_folder` with their last readings.
std::vector<running_copy> read_running_copies(const std::filesystem::path& jobs_folder);

/// Asks each of the copies `ids` in `jobs_folder` to stop; how many requests were written.
int stop_copies(const std::filesystem::path& jobs_folder, const std::vector<std::string>& ids);

} // namespace telmaris::monitor
