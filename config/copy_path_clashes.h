#pragma once

#include "platform/profile.h"
#include "taskstore/calendar_date.h"
#include "taskstore/task_table.h"

#include <string>
#include <vector>

namespace telmaris::config {

/// Two items whose copies would land on the same path, so that each overwrites the other's and
/// a rotation of one deletes the other's copy.
struct copy_path_clash {
    int first = 0;  ///< the lower item index
    int second = 0; ///< the higher item index
    std::string copy_path;
    bool operator==(const copy_path_clash&) const = default;
};

/// Every pair of items (each pair once) that have a destination whose copy made `today` gets the
/// same path: the same last name of the source, the same folder and the same date setting.
std::vector<copy_path_clash> find_copy_path_clashes(const taskstore::task_table& table,
                                                    taskstore::calendar_date today,
                                                    platform::platform_profile profile);

} // namespace telmaris::config
