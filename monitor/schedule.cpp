/*
 * Decides whether a scheduled item is due in a given minute, which date it gets after that, and
 * which item comes next. minute_now makes the tick_minute that the due tests take. take_if_due
 * writes the new run date into the caller's item, while the remaining functions only read theirs.
 */
#include "monitor/schedule.h"

#include "taskstore/run_time.h"
#include "taskstore/schedule_code.h"

#include <optional>

namespace telmaris::monitor {
namespace {

using taskstore::add_days;
using taskstore::calendar_date;
using taskstore::schedule_kind;
using taskstore::weekday;

// weekday() is compared with these, in a week numbered from Sunday as 1 to Saturday as 7.
constexpr int saturday = 7;
constexpr int sunday = 1;

constexpr calendar_date last_day{9999, 12, 31};

// The same day number one month on, taken from the date's own day, month and year.
std::optional<calendar_date> one_month_on(calendar_date run_date) {
    const bool december = run_date.month == 12;
    const int year = december ? run_date.year + 1 : run_date.year;
    const int month = december ? 1 : run_date.month + 1;
    // The day is passed on unchanged even when the month is shorter: 31.01.2025 asks for day 31 of
    // February, which carries into 03.03.2025.
    return taskstore::make_date(year, month, run_date.day);
}

std::optional<calendar_date> days_on(calendar_date today, int days) {
    // Tested by counting back from the last day, so that no date past it is ever asked for. With
    // `days` 1 the bound is 30.12.9999: that day still gives 31.12.9999, the day after gives
    // nothing.
    if (taskstore::add_days(last_day, -days) < today) {
        return std::nullopt;
    }
    return add_days(today, days);
}

} // namespace

std::optional<calendar_date> next_run_date(std::int16_t frequency, calendar_date run_date,
                                           calendar_date today) {
    const taskstore::schedule_rule rule = taskstore::decode_schedule(frequency);
    switch (rule.kind) {
    case schedule_kind::every_days:
        return days_on(today, rule.days);
    case schedule_kind::except_weekend:
        // On a Friday tomorrow is Saturday, so 3 days on is Monday.
        return days_on(today, weekday(add_days(today, 1)) == saturday ? 3 : 1);
    case schedule_kind::except_sunday:
        // On a Saturday tomorrow is Sunday, so 2 days on is Monday.
        return days_on(today, weekday(add_days(today, 1)) == sunday ? 2 : 1);
    case schedule_kind::monthly:
        // Counted from the run date, so a late run does not shift the day: run date 10.03, run on
        // 12.03, gives 10.04.
        return one_month_on(run_date);
    case schedule_kind::once:
        break;
    }
    return run_date;
}

tick_minute minute_now(const taskstore::clock& clock) {
    const std::string time_text = clock.time_text();
    return {clock.today(), taskstore::now_hhmm(time_text)};
}

due_answer take_if_due(taskstore::task_item& item, const tick_minute& minute) {
    const std::optional<calendar_date> run_date = taskstore::parse_date_text(item.run_date);
    // A run date in the past still counts, but the minute has to match: a run missed at its minute
    // is not made up later that day, only at the same minute of a following day.
    if (!run_date || minute.today < *run_date || minute.hhmm != item.run_time) {
        return {};
    }
    const std::optional<calendar_date> next =
        next_run_date(item.frequency, *run_date, minute.today);
    if (!next) {
        // The item is left untouched here, yet the run itself still counts as due.
        return {true, true};
    }
    // Once the date lies past today, a second call in the same minute no longer finds the item
    // due.
    item.run_date = taskstore::date_text(*next);
    return {true, false};
}

std::optional<std::string> never_due_reason(const taskstore::task_item& item) {
    // The run time is tested first, so an item with both texts unusable is reported for its time
    // only.
    if (!taskstore::is_run_time(item.run_time)) {
        return "время запуска \"" + item.run_time + "\" никогда не наступает";
    }
    if (!taskstore::parse_date_text(item.run_date)) {
        return "дата запуска \"" + item.run_date + "\" не читается как дд.мм.гггг";
    }
    return std::nullopt;
}

std::optional<due_time> next_due(const taskstore::task_item& item, const tick_minute& now) {
    return taskstore::next_due_after(item, as_due_time(now));
}

std::optional<next_item> next_due_item(const taskstore::task_table& table, const tick_minute& now,
                                       const std::set<int>& done) {
    std::optional<next_item> soonest;
    // Items are numbered from 1, and `done` holds the same numbers.
    for (int j = 1; j <= table.item_count(); ++j) {
        if (done.contains(j)) {
            continue;
        }
        const std::optional<due_time> when = next_due(table.item(j), now);
        // Strictly earlier, so that on a tie the lower index stays; "not later" would pick the
        // last one.
        if (when && (!soonest || *when < soonest->when)) {
            soonest = next_item{j, *when};
        }
    }
    return soonest;
}

} // namespace telmaris::monitor
