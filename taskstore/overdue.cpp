/*
 * Measures how late a destination's copy is by counting minutes from its newest copy, or from the
 * item's first due minute, and comparing them with the period plus the grace days.
 */
#include "taskstore/overdue.h"

#include "taskstore/run_time.h"
#include "taskstore/russian_count.h"
#include "taskstore/schedule_code.h"

#include <cstdint>

namespace telmaris::taskstore {

std::optional<due_time> journal_minute(std::string_view time) {
    if (time.size() < 16 || time[4] != '-' || time[7] != '-' || time[10] != ' ') {
        return std::nullopt;
    }
    // The parts are put in day.month.year order for parse_real_date: "2024-03-05 14:30:59" gives
    // "05.03.2024" and "14:30", the seconds being dropped.
    const std::string day_text = std::string(time.substr(8, 2)) + '.' +
                                 std::string(time.substr(5, 2)) + '.' +
                                 std::string(time.substr(0, 4));
    const std::optional<calendar_date> day = parse_real_date(day_text);
    const std::string hhmm(time.substr(11, 5));
    if (!day || !is_run_time(hhmm)) {
        return std::nullopt;
    }
    return due_time{*day, hhmm};
}

std::optional<int> overdue_days(const task_item& item, const std::optional<std::string>& newest,
                                const due_time& now) {
    const std::optional<int> period = period_days(item.frequency);
    if (!period || !can_be_due(item)) {
        return std::nullopt;
    }
    // Never copied: late from the first minute it was due and not made, which its run date keeps.
    const std::optional<due_time> since =
        newest ? journal_minute(*newest)
               : std::optional<due_time>(due_time{*parse_date_text(item.run_date), item.run_time});
    // A newest time that cannot be read gives no answer, and the run date is not used in its
    // place.
    if (!since) {
        return std::nullopt;
    }
    constexpr std::int64_t day = 24 * 60;
    const std::int64_t age = minute_number(now) - minute_number(*since);
    // With a period of 7 days and 1 of grace the limit is 8 * 1440 = 11520 minutes: at 11520 the
    // copy is still on time, at 11521 it is 8 days late. Dividing only after this check keeps the
    // odd minute from being lost.
    if (age <= (*period + overdue_grace_days) * day) {
        return std::nullopt;
    }
    return static_cast<int>(age / day);
}

std::string days_text(int days) {
    return counted_text(static_cast<std::uintmax_t>(days), {"день", "дня", "дней"});
}

} // namespace telmaris::taskstore
