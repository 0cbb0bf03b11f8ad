/*
 * Does calendar arithmetic by turning a date into a count of days and back, so that carrying over
 * months and years is plain addition. make_date, add_days and weekday all go through that count.
 * The two text readers differ: one carries an impossible day over, the other takes only a date
 * already found real.
 */
#include "taskstore/calendar_date.h"

#include "jobs/copy_names.h"

namespace telmaris::taskstore {
namespace {

// Days since 1970-01-01 of a civil date, and back (the well-known era-based algorithms).
long long days_from_civil(long long y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: 1 April gives (153 * 1 + 2) / 5 = 31, 1 January gives 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct civil {
    long long year;
    unsigned month;
    unsigned day;
};

civil civil_from_days(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// The check comes before the year is narrowed to int.
std::optional<calendar_date> in_range(civil date) {
    if (date.year < 1 || date.year > 9999) {
        return std::nullopt;
    }
    return calendar_date{static_cast<int>(date.year), static_cast<int>(date.month),
                         static_cast<int>(date.day)};
}

long long serial(calendar_date date) {
    return days_from_civil(date.year, static_cast<unsigned>(date.month),
                           static_cast<unsigned>(date.day));
}

} // namespace

std::optional<calendar_date> make_date(int year, int month, int day) {
    // Months are counted from zero so that they divide cleanly: month 14 of 2021 gives 24265,
    // which is year 2022, month 2.
    const long long months = static_cast<long long>(year) * 12 + (month - 1);
    // Division rounds toward zero, so negative counts are shifted first to round down.
    const long long first_year = months >= 0 ? months / 12 : (months - 11) / 12;
    const auto first_month = static_cast<unsigned>(months - first_year * 12 + 1);
    // Years 0 and 10000 pass here because the day may still carry back into range: day 0 of
    // January 10000 is 31.12.9999. in_range judges the result.
    if (first_year < 0 || first_year > 10000) {
        return std::nullopt;
    }
    const long long first = days_from_civil(first_year, first_month, 1);
    return in_range(civil_from_days(first + day - 1));
}

calendar_date add_days(calendar_date date, int days) {
    const civil moved = civil_from_days(serial(date) + days);
    return {static_cast<int>(moved.year), static_cast<int>(moved.month),
            static_cast<int>(moved.day)};
}

int weekday(calendar_date date) {
    // 1970-01-01 was a Thursday, weekday 5.
    const long long days = serial(date);
    // The remainder is negative for days well before 1970, so 7 is added: day -5 gives -1, then 6,
    // a Saturday.
    const long long from_sunday = ((days + 4) % 7 + 7) % 7;
    return static_cast<int>(from_sunday) + 1;
}

std::string date_text(calendar_date date) {
    return jobs::day_text({date.year, date.month, date.day});
}

std::optional<calendar_date> parse_date_text(std::string_view text) {
    const std::optional<jobs::copy_day> read = jobs::read_day_digits(text);
    if (!read) {
        return std::nullopt;
    }
    // 31.02.2021 becomes 03.03.2021 here.
    return make_date(read->year, read->month, read->day);
}

std::optional<calendar_date> parse_real_date(std::string_view text) {
    const std::optional<jobs::copy_day> day = jobs::read_day_text(text);
    if (!day) {
        return std::nullopt;
    }
    return calendar_date{day->year, day->month, day->day};
}

} // namespace telmaris::taskstore
