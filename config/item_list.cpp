/*
 * Moves values between the item editor and the task table, and adds and deletes items so that
 * slots 1 to kolvo stay filled without gaps. kolvo is both the count of items and the number of
 * the last one.
 */
#include "config/item_list.h"

#include <stdexcept>

namespace telmaris::config {

void store_editor(taskstore::task_item& item, const editor_values& values) {
    item.dest1 = values.dest1;
    item.dest2 = values.dest2;
    item.add_date1 = values.add_date1;
    item.add_date2 = values.add_date2;
    item.arc_cmd1 = values.arc_cmd1;
    item.arc_cmd2 = values.arc_cmd2;
    item.arc_on1 = values.arc_on1;
    item.arc_on2 = values.arc_on2;
    item.frequency = values.frequency;
    item.run_date = values.run_date;
    item.run_time = values.run_time;
    item.keep_all1 = values.keep_all1;
    item.keep_all2 = values.keep_all2;
    item.keep1 = values.keep1;
    item.keep2 = values.keep2;
}

// The values go in by position, in the order editor_values declares its fields. Neighbours share a
// type, so a swapped pair would still compile.
editor_values values_of(const taskstore::task_item& item) {
    return {item.dest1,    item.dest2,     item.add_date1, item.add_date2, item.arc_cmd1,
            item.arc_cmd2, item.arc_on1,   item.arc_on2,   item.frequency, item.run_date,
            item.run_time, item.keep_all1, item.keep_all2, item.keep1,     item.keep2};
}

bool add_item(taskstore::task_table& table, const std::string& source, std::int16_t kind) {
    if (table.kolvo >= taskstore::max_items) {
        return false;
    }
    // Raised first, because slots count from 1: with 4 items the new one is slot 5.
    ++table.kolvo;
    taskstore::task_item& item = table.item(table.kolvo);
    item.source = source;
    item.kind = kind;
    return true;
}

// A bad index throws before anything is changed.
void delete_item(taskstore::task_table& table, int index) {
    if (index < 1 || index > table.kolvo) {
        throw std::out_of_range("no item " + std::to_string(index) + " to delete");
    }
    if (table.kolvo > 1) {
        // Going upwards reads each slot before it is overwritten: deleting 2 of 4 copies 3 to 2,
        // then 4 to 3.
        for (int k = index; k < table.kolvo; ++k) {
            table.item(k) = table.item(k + 1);
        }
        table.item(table.kolvo) = taskstore::task_item{};
    }
    --table.kolvo;
}

void settle_keep_counts(taskstore::task_item& item) {
    if (item.keep1 == 0) {
        item.keep1 = 1;
    }
    if (item.keep2 == 0) {
        item.keep2 = 1;
    }
}

} // namespace telmaris::config
