#pragma once

#include "monitor/schedule.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string>

namespace telmaris::monitor {

/// Whether `item` is missed (taskstore::missed), so that it runs now. When it does, its run date
/// has been advanced as a run today advances it, a monthly one month by month until it is after
/// today, so that the missed days or months make one copy.
due_answer take_if_missed(taskstore::task_item& item, const tick_minute& minute,
                          const std::optional<std::string>& newest_copy);

/// A monthly run date a due run left on or before today is moved on month by month until it is
/// after today; false when that would pass 31.12.9999, the date then staying as it was.
bool advance_monthly_past_today(taskstore::task_item& item, taskstore::calendar_date today);

} // namespace telmaris::monitor
