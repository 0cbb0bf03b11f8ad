#pragma once

#include "taskstore/due_slots.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string>

namespace telmaris::config {

/// The status line's words for the schedule of a scheduled item at `now`: "Следующее: 13.04.2021
/// 10:30"; when its last minute passed with no copy since (`newest`, a journal time; a copy the
/// user stopped counts as one), whether Monitor makes that copy at once (or, with no Monitor
/// running, when one starts) or waits for the item's next minute; for an item run "один раз" that
/// has run (`once_ran`, a journal time), that it has and when. Nothing when it can never be due.
std::optional<std::string> schedule_status_text(const taskstore::task_item& item, bool catches_up,
                                                bool monitor_runs,
                                                const std::optional<std::string>& newest,
                                                const std::optional<std::string>& once_ran,
                                                const taskstore::due_time& now);

/// "Последняя копия: 01.04.2021 10:30 — 11 дней назад" ("Последняя копия 2: …" for the second
/// destination) when the newest kept copy of destination `d` (`newest`) is late at `now`;
/// "Последняя копия: нет — 8 дней" when there never was one; nothing while it is on time.
std::optional<std::string> late_copy_line(const taskstore::task_item& item, int d,
                                          const std::optional<std::string>& newest,
                                          const taskstore::due_time& now);

} // namespace telmaris::config
