#pragma once

#include "taskstore/file_item_map.h"
#include "taskstore/item_origins.h"
#include "taskstore/task_table.h"

#include <string>
#include <vector>

namespace telmaris::taskstore {

/// A run date the task files hold that the editor's item `item` takes in.
struct written_date {
    int item = 0;
    std::string run_date;
    bool operator==(const written_date&) const = default;
};

/// The run dates the runner wrote that the editor's items take: an item takes the files' date
/// when its own date is still the one `baseline` (the files as last read or saved, by origin)
/// had, whatever else of it was edited, and the files hold another date the runner parsed. A
/// date the user changed is never replaced.
std::vector<written_date> written_dates(const task_table& table, const task_table& baseline,
                                        const item_origins& origins, const task_table& on_disk,
                                        const file_item_map& now);

} // namespace telmaris::taskstore
