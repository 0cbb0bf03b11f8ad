/*
 * Guards access to the slots, shifting indices from 1 to 30 down to 0 to 29.
 */
#include "taskstore/task_table.h"

#include <algorithm>
#include <stdexcept>

namespace telmaris::taskstore {

int task_table::item_count() const {
    return std::clamp(static_cast<int>(kolvo), 0, max_items);
}

task_item& task_table::item(int index) {
    // Reuses the const overload's range check; casting const away is valid because this table is
    // not const.
    return const_cast<task_item&>(static_cast<const task_table&>(*this).item(index));
}

const task_item& task_table::item(int index) const {
    if (index < 1 || index > max_items) {
        throw std::out_of_range("task item index " + std::to_string(index) + " outside 1 to 30");
    }
    return slots[static_cast<std::size_t>(index - 1)];
}

} // namespace telmaris::taskstore
