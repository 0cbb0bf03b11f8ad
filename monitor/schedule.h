#pragma once

#include "taskstore/calendar_date.h"
#include "taskstore/clock.h"
#include "taskstore/task_item.h"

#include <cstdint>

namespace telmaris::monitor {

/// The run date after a run on `today` of an item with schedule code `frequency` whose run date
/// was `run_date`. Codes 1 to 8 count from today, code 9 moves `run_date` on by one month (a day
/// beyond the month's end carries into the next), any other code keeps `run_date`.
taskstore::calendar_date next_run_date(std::int16_t frequency, taskstore::calendar_date run_date,
                                       taskstore::calendar_date today);

/// Whether `item` is due now: today is on or after its run date and the current minute is its
/// run time, as exact text. When due, its run date has been advanced. A run date that does not
/// read as dd.mm.yyyy is never due.
bool take_if_due(taskstore::task_item& item, const taskstore::clock& clock);

} // namespace telmaris::monitor
