#pragma once

#include "taskstore/task_table.h"

#include <array>
#include <cstdint>

namespace telmaris::taskstore {

/// Where the editor's items came from: for each item in use, the index it had in the task files
/// when they were last loaded or saved, or 0 for an item added since.
class item_origins {
public:
    /// Items 1 to `count` are the files' items 1 to `count`.
    void reset(int count);
    /// Item `index` was just added.
    void added(int index);
    /// Item `index` of `count` was deleted; the items after it moved up.
    void deleted(int index, int count);

    /// 0 when the item was added since.
    int of(int index) const;

private:
    std::array<std::int16_t, max_items> from_{};
};

} // namespace telmaris::taskstore
