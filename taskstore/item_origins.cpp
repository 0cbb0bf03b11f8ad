/*
 * Keeps each item's file index in step while the editor adds and deletes items, with 1-based
 * indexes mapped to array slots. An index outside the table changes nothing and reads as 0.
 */
#include "taskstore/item_origins.h"

#include <algorithm>

namespace telmaris::taskstore {
namespace {

std::size_t slot(int index) {
    return static_cast<std::size_t>(index - 1);
}

bool in_table(int index) {
    return index >= 1 && index <= max_items;
}

} // namespace

void item_origins::reset(int count) {
    from_.fill(0);
    for (int k = 1; k <= std::min(count, max_items); ++k) {
        from_[slot(k)] = static_cast<std::int16_t>(k);
    }
}

void item_origins::added(int index) {
    if (in_table(index)) {
        from_[slot(index)] = 0;
    }
}

void item_origins::deleted(int index, int count) {
    if (!in_table(index) || !in_table(count)) {
        return;
    }
    // Deleting item 2 of 4 turns 1 2 3 4 into 1 3 4 0. Going upwards reads each value before it is
    // overwritten.
    for (int k = index; k < count; ++k) {
        from_[slot(k)] = from_[slot(k + 1)];
    }
    from_[slot(count)] = 0;
}

int item_origins::of(int index) const {
    return in_table(index) ? from_[slot(index)] : 0;
}

} // namespace telmaris::taskstore
