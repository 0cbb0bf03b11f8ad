#pragma once

#include "taskstore/item_origins.h"
#include "taskstore/task_table.h"

#include <array>
#include <optional>

namespace telmaris::taskstore {

/// For each index of the task files (1 to 30), the index its item has in the editor's table now,
/// 0 when it is not there.
using file_item_map = std::array<int, max_items + 1>;

/// Origins say where each item came from; the files confirm it is still the same item (source
/// and kind) there, or show where it is when somebody else saved in between. Without the files,
/// the origins alone.
file_item_map map_file_items(const task_table& table, const item_origins& origins,
                             const std::optional<task_table>& on_disk);

} // namespace telmaris::taskstore
