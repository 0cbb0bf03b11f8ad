#pragma once

#include "taskstore/task_item.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace telmaris::taskstore {

/// One destination of an item, its fields gathered from where the files spread them; `Item` is
/// task_item or const task_item.
template <typename Item> struct basic_destination {
    template <typename T> using field = std::conditional_t<std::is_const_v<Item>, const T, T>;

    int number; ///< 1 or 2
    field<std::string>& path;
    field<std::int16_t>& add_date;
    field<std::int16_t>& keep;
    field<std::int16_t>& keep_all;
    field<std::int16_t>& arc_on;
    field<std::string>& arc_cmd;
    field<std::int16_t>& made;

    bool is_set() const { return !path.empty(); }
    bool adds_date() const { return add_date == 1; }
    bool keeps_all() const { return keep_all == 1; }
    bool archives() const { return arc_on == 1; }
};

using destination = basic_destination<task_item>;
using const_destination = basic_destination<const task_item>;

/// Destination `d` (1 or 2) of `item`; any other number throws std::out_of_range.
destination destination_of(task_item& item, int d);
const_destination destination_of(const task_item& item, int d);

} // namespace telmaris::taskstore
