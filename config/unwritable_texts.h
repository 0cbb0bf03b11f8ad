#pragma once

#include "taskstore/task_table.h"

#include <string>
#include <vector>

namespace telmaris::config {

/// The fields of an item that the task files hold as text.
enum class text_field {
    source,
    destination1,
    destination2,
    archiver1,
    archiver2,
    run_date,
    run_time
};

/// A text of an item holding a character the task files' code page has no place for.
struct unwritable_text {
    int item = 0;
    text_field field = text_field::source;
    std::string character; ///< the first such character, in UTF-8
    bool operator==(const unwritable_text&) const = default;
};

/// Every text field of every item that the system's code page cannot hold exactly, with its
/// first character it cannot hold; none where the system speaks UTF-8.
std::vector<unwritable_text> find_unwritable_texts(const taskstore::task_table& table);

} // namespace telmaris::config
