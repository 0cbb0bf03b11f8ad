/*
 * Removes a deletion job's data first, on disk or through rclone, and its description last, so an
 * interrupted deletion can still be repeated.
 */
#include "runner/run_deletion.h"

#include "runner/run_remote_copy.h"

#include <system_error>

namespace telmaris::runner {

int run_deletion(const std::filesystem::path& jobs_folder, const jobs::deletion_job& job) {
    if (!jobs::delete_set_aside(job)) {
        return 1;
    }
    // The error code keeps a failed removal from throwing; the result stays 0.
    std::error_code error;
    std::filesystem::remove(jobs::deletion_path(jobs_folder, job.id), error);
    return 0;
}

int run_remote_deletion(const std::filesystem::path& jobs_folder, const jobs::deletion_job& job,
                        const std::string& rclone) {
    // An entry already gone counts as purged, as rclone's exit status 3 is accepted, so a repeated
    // job can finish.
    if (!purge_remote_entry(job.folder, job.name, rclone)) {
        return 1;
    }
    std::error_code error;
    std::filesystem::remove(jobs::deletion_path(jobs_folder, job.id), error);
    return 0;
}

} // namespace telmaris::runner
