/*
 * Searches the ledger from its newest record back for a copy of this item and destination that is
 * still a folder on disk.
 */
#include "monitor/previous_copy.h"

#include "monitor/copy_names.h"
#include "platform/file_ops.h"

#include <filesystem>
#include <system_error>

namespace telmaris::monitor {

std::optional<std::string> previous_copy(const taskstore::task_item& item, int index, int d,
                                         const taskstore::copy_ledger& ledger,
                                         platform::platform_profile profile) {
    for (auto record = ledger.rbegin(); record != ledger.rend(); ++record) {
        if (record->item != index || record->destination != d ||
            not_a_copy_of(item, d, record->path, profile)) {
            continue;
        }
        // With an error code, a path that is gone gives another type instead of an exception, and
        // the search goes on to the next older record. A link is not followed.
        std::error_code error;
        if (std::filesystem::symlink_status(platform::to_path(record->path), error).type() ==
            std::filesystem::file_type::directory) {
            return record->path;
        }
    }
    return std::nullopt;
}

} // namespace telmaris::monitor
