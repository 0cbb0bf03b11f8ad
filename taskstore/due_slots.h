#pragma once

#include "taskstore/calendar_date.h"
#include "taskstore/task_item.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The minutes at which an item is due by its schedule: its run time on every day on or after its
// run date. Both programs reason from them: Monitor to catch up a missed one, Config to show it.
namespace telmaris::taskstore {

/// A minute of the calendar, as a tick sees it.
struct due_time {
    calendar_date day;
    std::string hhmm;
    auto operator<=>(const due_time&) const = default;
};

/// Minutes since 01.01.0001 00:00, for the distance between two minutes.
std::int64_t minute_number(const due_time& minute);

/// The journal's form of a minute's start: yyyy-mm-dd hh:mm:00.
std::string journal_time(const due_time& minute);

/// Whether its run date reads as dd.mm.yyyy and its run time is one a clock shows.
bool can_be_due(const task_item& item);

/// The latest minute before `now` at which `item` was due; nothing when none has passed yet or it
/// can never be due.
std::optional<due_time> last_due_before(const task_item& item, const due_time& now);

/// The first minute after `now` at which `item` is due; nothing when it can never be due.
std::optional<due_time> next_due_after(const task_item& item, const due_time& now);

/// A missed item is left to its own minute when that comes within this many minutes.
inline constexpr int catch_up_margin_minutes = 30;

/// Whether `item` missed its last due minute before `now` with no copy since (`newest_copy`, a
/// journal time; nothing when it never had one), and is not due again within the margin: the
/// item a catch-up runs now.
bool missed(const task_item& item, const due_time& now,
            const std::optional<std::string>& newest_copy);

} // namespace telmaris::taskstore
