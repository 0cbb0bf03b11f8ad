#pragma once

#include "taskstore/task_item.h"

#include <cstdint>
#include <string>
#include <utility>

namespace telmaris::test {

/// An item as the editor leaves it after a save: counts of at least 1.
inline taskstore::task_item item(std::string source, std::int16_t kind, std::string dest1 = {}) {
    taskstore::task_item made;
    made.source = std::move(source);
    made.kind = kind;
    made.dest1 = std::move(dest1);
    made.keep1 = 1;
    made.keep2 = 1;
    return made;
}

/// A folder copied daily at 10:30 from 8 April 2021 to `dest`, dated, keeping `keep` copies.
inline taskstore::task_item daily_folder_item(std::string source, std::string dest,
                                              std::int16_t keep) {
    taskstore::task_item made = item(std::move(source), 2, std::move(dest));
    made.add_date1 = 1;
    made.keep1 = keep;
    made.frequency = 1;
    made.run_date = "08.04.2021";
    made.run_time = "10:30";
    return made;
}

} // namespace telmaris::test
