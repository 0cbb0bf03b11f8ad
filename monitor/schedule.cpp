#include "monitor/schedule.h"

#include <optional>

namespace telmaris::monitor {
namespace {

using taskstore::add_days;
using taskstore::calendar_date;
using taskstore::weekday;

constexpr int saturday = 7;
constexpr int sunday = 1;

// The same day number one month on, taken from the date's own day, month and year.
calendar_date one_month_on(calendar_date run_date) {
    const bool december = run_date.month == 12;
    const int year = december ? run_date.year + 1 : run_date.year;
    const int month = december ? 1 : run_date.month + 1;
    return taskstore::make_date(year, month, run_date.day).value_or(run_date);
}

} // namespace

calendar_date next_run_date(std::int16_t frequency, calendar_date run_date, calendar_date today) {
    switch (frequency) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return add_days(today, frequency);
    case 6:
        return add_days(today, weekday(add_days(today, 1)) == saturday ? 3 : 1);
    case 7:
        return add_days(today, weekday(add_days(today, 1)) == sunday ? 2 : 1);
    case 8:
        return add_days(today, 7);
    case 9:
        return one_month_on(run_date);
    default:
        return run_date;
    }
}

bool take_if_due(taskstore::task_item& item, const taskstore::clock& clock) {
    const std::optional<calendar_date> run_date = taskstore::parse_date_text(item.run_date);
    if (!run_date) {
        return false;
    }
    const calendar_date today = clock.today();
    if (today < *run_date || taskstore::now_hhmm(clock) != item.run_time) {
        return false;
    }
    item.run_date = taskstore::date_text(next_run_date(item.frequency, *run_date, today));
    return true;
}

} // namespace telmaris::monitor
