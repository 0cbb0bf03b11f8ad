#include "monitor/clock_set_back.h"

#include "jobs/copy_names.h"
#include "monitor/schedule.h"
#include "taskstore/journal_clock.h"
#include "taskstore/last_copies.h"
#include "taskstore/overdue.h"
#include "taskstore/schedule_code.h"

namespace telmaris::monitor {

std::optional<std::string>
run_date_brought_back(const taskstore::task_item& item,
                      const std::vector<taskstore::journal_record>& records,
                      const taskstore::due_time& now, platform::platform_profile profile) {
    const std::optional<int> period = taskstore::period_days(item.frequency);
    if (!period || !taskstore::can_be_due(item)) {
        return std::nullopt;
    }
    // A first date chosen ahead in Config stands: only a date Monitor advanced under a clock that
    // was ahead, told by its copy's line from the future, is brought back.
    const taskstore::calendar_date run_date = *taskstore::parse_date_text(item.run_date);
    if (!(taskstore::add_days(now.day, *period) < run_date) ||
        !taskstore::copied_after(records, item, now, jobs::archive_token, profile)) {
        return std::nullopt;
    }
    taskstore::calendar_date back = now.day;
    const std::optional<std::string> newest = taskstore::newest_kept_copy(
        taskstore::records_until(records, now), item, jobs::archive_token, profile);
    if (const std::optional<taskstore::due_time> made =
            newest ? taskstore::journal_minute(*newest) : std::nullopt) {
        const std::optional<taskstore::calendar_date> next =
            next_run_date(item.frequency, made->day, made->day);
        if (next) {
            back = *next;
        }
    }
    return taskstore::date_text(back);
}

} // namespace telmaris::monitor
