/*
 * Works out when an item was last due and is next due from its run date and run time, then uses
 * both to decide whether a run was missed. Times of day are compared as text, which needs
 * zero-padded hh:mm.
 */
#include "taskstore/due_slots.h"

#include "taskstore/run_time.h"

#include <algorithm>
#include <cstdio>

namespace telmaris::taskstore {
namespace {

// Days since 01.01.0001 of a proleptic Gregorian date.
std::int64_t day_number(calendar_date date) {
    // The year is taken to start in March, so the leap day falls at its end. missed uses only
    // differences, so the starting point of the count cancels out.
    const std::int64_t y = date.month <= 2 ? date.year - 1 : date.year;
    const std::int64_t m = date.month <= 2 ? date.month + 9 : date.month - 3;
    return 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + date.day - 1;
}

// Reads fixed positions, so the caller must have checked the text first; 09:05 gives 545.
int hhmm_minutes(std::string_view hhmm) {
    return ((hhmm[0] - '0') * 10 + (hhmm[1] - '0')) * 60 + (hhmm[3] - '0') * 10 + (hhmm[4] - '0');
}

} // namespace

std::int64_t minute_number(const due_time& minute) {
    // A text that is not a run time counts as 00:00.
    const int in_day = is_run_time(minute.hhmm) ? hhmm_minutes(minute.hhmm) : 0;
    return day_number(minute.day) * 24 * 60 + in_day;
}

std::string journal_time(const due_time& minute) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %s:00", minute.day.year, minute.day.month,
                  minute.day.day, minute.hhmm.c_str());
    return text;
}

bool can_be_due(const task_item& item) {
    return is_run_time(item.run_time) && parse_date_text(item.run_date).has_value();
}

std::optional<due_time> last_due_before(const task_item& item, const due_time& now) {
    if (!can_be_due(item)) {
        return std::nullopt;
    }
    // Strictly earlier: an item set for 09:05 was last due yesterday when it is 09:05 now, and
    // today from 09:06 on.
    const calendar_date day = item.run_time < now.hhmm ? now.day : add_days(now.day, -1);
    if (day < *parse_date_text(item.run_date)) {
        return std::nullopt;
    }
    return due_time{day, item.run_time};
}

std::optional<due_time> next_due_after(const task_item& item, const due_time& now) {
    if (!can_be_due(item)) {
        return std::nullopt;
    }
    // A run date still ahead wins, and its whole day is open.
    calendar_date day = std::max(*parse_date_text(item.run_date), now.day);
    // A time of today already past, or this very minute's, which its tick has had, is tomorrow's.
    if (day == now.day && item.run_time <= now.hhmm) {
        day = add_days(day, 1);
    }
    return due_time{day, item.run_time};
}

bool missed(const task_item& item, const due_time& now,
            const std::optional<std::string>& newest_copy) {
    const std::optional<due_time> last = last_due_before(item, now);
    // Both texts run from year down to second at fixed width, so text order is time order. A copy
    // stamped at the due minute itself counts as made.
    if (!last || (newest_copy && *newest_copy >= journal_time(*last))) {
        return false;
    }
    const std::optional<due_time> next = next_due_after(item, now);
    // With the next run 30 minutes away the item waits for it; with 31 it is caught up now.
    return !next || minute_number(*next) - minute_number(now) > catch_up_margin_minutes;
}

} // namespace telmaris::taskstore
