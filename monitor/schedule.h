#pragma once

#include "taskstore/calendar_date.h"
#include "taskstore/clock.h"
#include "taskstore/due_slots.h"
#include "taskstore/task_item.h"
#include "taskstore/task_table.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace telmaris::monitor {

/// The run date after a run on `today` of an item with schedule code `frequency` whose run date
/// was `run_date`. Codes 1 to 8 count from today, code 9 moves `run_date` on by one month (a day
/// beyond the month's end carries into the next), any other code keeps `run_date`. Nothing when
/// the next run date would pass 31.12.9999.
std::optional<taskstore::calendar_date> next_run_date(std::int16_t frequency,
                                                      taskstore::calendar_date run_date,
                                                      taskstore::calendar_date today);

/// The minute a tick runs in, read from the clock once, so that a tick that takes long still
/// tests every item against the minute it started in.
struct tick_minute {
    taskstore::calendar_date today;
    std::string hhmm;
};
tick_minute minute_now(const taskstore::clock& clock);

struct due_answer {
    bool due = false;
    /// Due, but its run date stays: the next one would pass 31.12.9999.
    bool date_kept = false;
};

/// Whether `item` is due in `minute`: its day is on or after its run date and the minute is its
/// run time, as exact text. When due, its run date has been advanced. A run date that does not
/// read as dd.mm.yyyy is never due.
due_answer take_if_due(taskstore::task_item& item, const tick_minute& minute);

/// Why an item in scheduled mode can never be due (its run time or run date can never match), in
/// the window's words; nothing when it can be.
std::optional<std::string> never_due_reason(const taskstore::task_item& item);

using taskstore::due_time;

/// The tick's minute as the slot rules take it.
inline due_time as_due_time(const tick_minute& minute) {
    return {minute.today, minute.hhmm};
}

/// The next minute after `now` that `item` is due in; nothing when it can never be due.
std::optional<due_time> next_due(const taskstore::task_item& item, const tick_minute& now);

struct next_item {
    int index = 0;
    due_time when;
};

/// The item of `table` due soonest after `now` (the first of those due in the same minute), the
/// items in `done` (run "один раз" and run) left out; nothing when no item can ever be due.
std::optional<next_item> next_due_item(const taskstore::task_table& table, const tick_minute& now,
                                       const std::set<int>& done = {});

} // namespace telmaris::monitor
