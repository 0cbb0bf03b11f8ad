#pragma once

#include "taskstore/due_slots.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string>
#include <string_view>

// A late copy: one whose destination has had no kept copy for longer than the item's schedule
// allows, one day of grace given. Told whether or not missed items are caught up.
namespace telmaris::taskstore {

inline constexpr int overdue_grace_days = 1;

/// The minute of a journal time yyyy-mm-dd hh:mm:ss; nothing when it is not one.
std::optional<due_time> journal_minute(std::string_view time);

/// How many whole days the newest kept copy of a destination of `item` (`newest`, a journal time;
/// nothing when there never was one, the item's first minute not yet made then counting in its
/// place) is old at `now`, when that is more than its period and the grace day; nothing when it
/// is on time, or the item has no period or can never be due.
std::optional<int> overdue_days(const task_item& item, const std::optional<std::string>& newest,
                                const due_time& now);

/// "1 день", "3 дня", "11 дней".
std::string days_text(int days);

} // namespace telmaris::taskstore
