/*
 * Picks the fields of one destination out of an item by number and hands them back as references,
 * so a write through the result changes the item, and the result must not outlive it.
 */
#include "taskstore/destination.h"

#include <stdexcept>

namespace telmaris::taskstore {
namespace {

// Item is deduced with its const, so one body serves both overloads. The braces fill members in
// declaration order: two swapped fields of the same type would still compile.
template <typename Item> basic_destination<Item> fields_of(Item& item, int d) {
    switch (d) {
    case 1:
        return {1,
                item.dest1,
                item.add_date1,
                item.keep1,
                item.keep_all1,
                item.arc_on1,
                item.arc_cmd1,
                item.made1};
    case 2:
        return {2,
                item.dest2,
                item.add_date2,
                item.keep2,
                item.keep_all2,
                item.arc_on2,
                item.arc_cmd2,
                item.made2};
    default:
        throw std::out_of_range("destination number must be 1 or 2");
    }
}

} // namespace

destination destination_of(task_item& item, int d) {
    return fields_of(item, d);
}

const_destination destination_of(const task_item& item, int d) {
    return fields_of(item, d);
}

} // namespace telmaris::taskstore
