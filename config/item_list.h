#pragma once

#include "taskstore/task_table.h"

#include <cstdint>
#include <string>

// The item list's changes to the task table, apart from the window that shows them.
namespace telmaris::config {

/// What the item editor holds for one item: every field it shows and stores.
struct editor_values {
    std::string dest1;
    std::string dest2;
    std::int16_t add_date1 = 0;
    std::int16_t add_date2 = 0;
    std::string arc_cmd1;
    std::string arc_cmd2;
    std::int16_t arc_on1 = 0;
    std::int16_t arc_on2 = 0;
    std::int16_t frequency = -1;
    std::string run_date;
    std::string run_time;
    std::int16_t keep_all1 = 0;
    std::int16_t keep_all2 = 0;
    std::int16_t keep1 = 1;
    std::int16_t keep2 = 1;

    bool operator==(const editor_values&) const = default;
};

/// What the editor shows of `item`.
editor_values values_of(const taskstore::task_item& item);

/// Stores the editor into `item`; source, kind and the copy counters are not the editor's.
void store_editor(taskstore::task_item& item, const editor_values& values);

/// Takes the next free slot for `source`. The slot keeps every other field it holds, so the
/// first item added after the only one was deleted inherits that item's settings. False, and
/// nothing changed, when all 30 slots are in use.
bool add_item(taskstore::task_table& table, const std::string& source, std::int16_t kind);

/// Deletes item `index` (1 to kolvo): the items after it move up and the freed last slot is
/// emptied. The only item is not emptied: its values stay in slot 1 for the next one added.
void delete_item(taskstore::task_table& table, int index);

/// A keep count of 0 (a fresh slot) becomes 1, the least a destination keeps.
void settle_keep_counts(taskstore::task_item& item);

} // namespace telmaris::config
