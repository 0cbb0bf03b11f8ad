#include "runner/run_deletion.h"

#include "jobs/remote_destination.h"
#include "runner/run_remote_copy.h"
#include "taskstore/clock.h"
#include "taskstore/outcome_entry.h"
#include "taskstore/run_journal.h"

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
    if (!delete_remote_copy(job, rclone)) {
        return 1;
    }
    if (!job.source.empty()) {
        const taskstore::system_clock clock;
        std::string path = jobs::remote_child(job.folder, job.copy);
        taskstore::run_journal(jobs_folder.parent_path(), clock)
            .write(job.thinned.empty()
                       ? taskstore::rotated_out_entry(job.item, job.destination, job.source,
                                                      std::move(path))
                       : taskstore::journal_entry{taskstore::journal_event::copy_thinned, job.item,
                                                  job.destination, job.source, std::move(path),
                                                  job.thinned});
    }
    std::error_code error;
    std::filesystem::remove(jobs::deletion_path(jobs_folder, job.id), error);
    return 0;
}

} // namespace telmaris::runner
