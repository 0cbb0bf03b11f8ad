/*
 * Picks the earlier copy whose unchanged files a new one can share, and puts its path into the
 * job. The ledger is walked from its end, and a record that no longer fits gives way to an older
 * one.
 */
#include "taskstore/previous_copy.h"

#include "jobs/link_source.h"
#include "platform/file_ops.h"
#include "taskstore/linked_destinations.h"

#include <filesystem>
#include <system_error>

namespace telmaris::taskstore {

std::optional<std::string> previous_copy(const jobs::copy_job& job, int index,
                                         const copy_ledger& ledger) {
    // link_source_name judges a whole job, so each candidate path is tried in this copy and the
    // caller's job stays untouched.
    jobs::copy_job linked = job;
    for (auto record = ledger.rbegin(); record != ledger.rend(); ++record) {
        if (record->item != index || record->destination != job.destination) {
            continue;
        }
        linked.link_from = record->path;
        std::error_code error;
        // symlink_status does not follow a link, so a link to a folder is refused. A path that is
        // gone or cannot be examined sets `error` instead of throwing, and the search goes on.
        if (jobs::link_source_name(linked) &&
            std::filesystem::symlink_status(platform::to_path(record->path), error).type() ==
                std::filesystem::file_type::directory) {
            return record->path;
        }
    }
    return std::nullopt;
}

void link_to_previous_copy(jobs::copy_job& job, const task_item& item, int index,
                           const options& options, const copy_ledger& ledger,
                           platform::platform_profile profile) {
    if (links_copies(options, item, job.destination, profile)) {
        // An empty `link_from` means the copy is made whole.
        job.link_from = previous_copy(job, index, ledger).value_or("");
    }
}

} // namespace telmaris::taskstore
