#pragma once

#include "taskstore/task_item.h"

#include <array>
#include <cstdint>

namespace telmaris::taskstore {

inline constexpr int max_items = 30;

/// The whole task: 30 item slots, indexed 1 to 30, of which 1 to `kolvo` are in use, and the
/// two settings of the whole task.
struct task_table {
    std::array<task_item, max_items> slots{};
    std::int16_t kolvo = 0;
    std::int16_t invisible = 0; ///< 1: the runner's window is hidden
    std::int16_t mode = 0;      ///< 1: run once; 2 (and any other value): by schedule

    /// The items in use, 1 to item_count(); never more than the 30 slots.
    int item_count() const;
    /// Run-once mode; any other mode value is the scheduled one.
    bool runs_once() const { return mode == 1; }
    bool hides_window() const { return invisible == 1; }

    /// Slot `index`, 1 to 30; any other index throws std::out_of_range.
    task_item& item(int index);
    const task_item& item(int index) const;

    bool operator==(const task_table&) const = default;
};

} // namespace telmaris::taskstore
