#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace telmaris::taskstore {

/// A day of the proleptic Gregorian calendar, years 1 to 9999.
struct calendar_date {
    int year = 1;
    int month = 1;
    int day = 1;

    auto operator<=>(const calendar_date&) const = default;
};

/// The date from year, month and day as calendar arithmetic builds it: a month outside 1 to 12
/// carries into the year, a day outside the month into the neighbouring months (31.04 is 01.05,
/// day 0 the last day of the month before). Nothing when the result leaves years 1 to 9999.
std::optional<calendar_date> make_date(int year, int month, int day);

/// The date `days` days later (earlier when negative).
calendar_date add_days(calendar_date date, int days);

/// Sunday 1, Monday 2, ... Saturday 7.
int weekday(calendar_date date);

/// dd.mm.yyyy
std::string date_text(calendar_date date);

/// The date of a text dd.mm.yyyy, carried over as make_date does; nothing when the text is not
/// of that shape.
std::optional<calendar_date> parse_date_text(std::string_view text);

/// The date of a text dd.mm.yyyy that names a real day (31.02.2021 does not); nothing otherwise.
std::optional<calendar_date> parse_real_date(std::string_view text);

} // namespace telmaris::taskstore
