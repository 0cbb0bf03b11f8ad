#pragma once

#include "platform/profile.h"
#include "taskstore/due_slots.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string>
#include <vector>

namespace telmaris::monitor {

/// The run date of `item` once a clock set back is undone: when its run date is more than one
/// period after `now` and the journal tells of a copy of it made after `now`, the date a run at
/// its newest kept copy up to now would have left (today when there is none), so that what was
/// missed since is due; nothing when the date stands.
std::optional<std::string>
run_date_brought_back(const taskstore::task_item& item,
                      const std::vector<taskstore::journal_record>& records,
                      const taskstore::due_time& now, platform::platform_profile profile);

} // namespace telmaris::monitor
