#pragma once

#include "platform/profile.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string>

namespace telmaris::monitor {

/// The copy a new copy of item `index` (`item`) at destination `d` links its unchanged files to:
/// the newest one `ledger` records for them whose path is a copy of the item there and still a
/// folder (not a link to one). Nothing when there is none: the copy is then made whole.
std::optional<std::string> previous_copy(const taskstore::task_item& item, int index, int d,
                                         const taskstore::copy_ledger& ledger,
                                         platform::platform_profile profile);

} // namespace telmaris::monitor
