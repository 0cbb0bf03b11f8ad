/*
 * Turns the copies found in a jobs folder into text lines and passes stop requests back by job id.
 * read_running_copies takes a snapshot, progress_lines::update words it, and stop_copies can be
 * given the ids that update kept. Estimates are what one update hands to the next, so successive
 * snapshots have to go to the same progress_lines object.
 */
#include "monitor/running_copies.h"

#include "jobs/running_jobs.h"

#include <utility>

namespace telmaris::monitor {

bool progress_lines::update(const std::vector<running_copy>& copies) {
    std::map<std::string, taskstore::progress_estimate> kept;
    std::vector<std::string> ids;
    std::vector<std::string> lines;
    std::vector<std::string> short_lines;
    for (const running_copy& copy : copies) {
        taskstore::progress_estimate estimate;
        if (const auto known = estimates_.find(copy.job.id); known != estimates_.end()) {
            // A known copy goes on with its earlier estimate; a new one starts with an empty
            // estimate.
            estimate = std::move(known->second);
        }
        // Without a reading the estimate stays as it was, so the line keeps its last figures.
        if (copy.progress) {
            estimate.add(*copy.progress);
        }
        const std::string item = "Пункт " + std::to_string(copy.job.item);
        lines.push_back(item + " (" + copy.job.source + "), место назначения " +
                        std::to_string(copy.job.destination) + ": " +
                        taskstore::running_copy_words(estimate, copy.stopping));
        short_lines.push_back(item + ", место " + std::to_string(copy.job.destination) + ": " +
                              taskstore::running_copy_words(estimate, copy.stopping, true));
        ids.push_back(copy.job.id);
        kept.emplace(copy.job.id, std::move(estimate));
    }
    // Only ids met in this call are in `kept`, which is how finished copies drop out.
    estimates_ = std::move(kept);
    ids_ = std::move(ids);
    // Compared before the moves below, which replace the old lines.
    const bool changed = lines != lines_ || short_lines != short_lines_;
    lines_ = std::move(lines);
    short_lines_ = std::move(short_lines);
    return changed;
}

std::vector<std::string> progress_lines::ids() const {
    return ids_;
}

std::vector<running_copy> read_running_copies(const std::filesystem::path& jobs_folder) {
    std::vector<running_copy> copies;
    for (jobs::copy_job& job : jobs::running_jobs(jobs_folder)) {
        std::optional<jobs::job_progress> progress = jobs::read_progress(jobs_folder, job.id);
        const bool stopping = jobs::stop_requested(jobs_folder, job.id);
        // The job is moved last, since both reads above still need its id.
        copies.push_back({std::move(job), std::move(progress), stopping});
    }
    return copies;
}

int stop_copies(const std::filesystem::path& jobs_folder, const std::vector<std::string>& ids) {
    int asked = 0;
    for (const std::string& id : ids) {
        asked += jobs::request_stop(jobs_folder, id) ? 1 : 0;
    }
    return asked;
}

} // namespace telmaris::monitor
