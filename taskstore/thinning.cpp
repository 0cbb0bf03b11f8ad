/*
 * Decides which dated copies to keep by walking them once from newest to oldest through four
 * buckets: day, week, month and year. A period function turns a date into a number that is equal
 * for dates of one period, and a bucket keeps a copy when that number changes. Fates are returned
 * at the positions of the input.
 */
#include "taskstore/thinning.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace telmaris::taskstore {
namespace {

// `left` is how many more periods may keep a copy; `last` is the period that kept one most
// recently, empty at the start so that the first copy differs from it.
struct bucket {
    keep_bucket which;
    int left;
    int (*period)(calendar_date);
    std::optional<int> last;
};

int day_period(calendar_date date) {
    return date.year * 10000 + date.month * 100 + date.day;
}

int month_period(calendar_date date) {
    return date.year * 100 + date.month;
}

int year_period(calendar_date date) {
    return date.year;
}

int day_of_year(calendar_date date) {
    static constexpr std::array<int, 12> before{0,   31,  59,  90,  120, 151,
                                                181, 212, 243, 273, 304, 334};
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    return before.at(static_cast<std::size_t>(date.month - 1)) + date.day +
           (leap && date.month > 2 ? 1 : 0);
}

} // namespace

int iso_week(calendar_date date) {
    // The year comes from the week's Thursday: Friday 1 January 2027 gives Thursday 31 December
    // 2026, day 365, so 364 / 7 + 1 = 53 and the result is 202653.
    const int monday_first = (weekday(date) + 5) % 7 + 1; // Monday 1 ... Sunday 7
    const calendar_date thursday = add_days(date, 4 - monday_first);
    return thursday.year * 100 + (day_of_year(thursday) - 1) / 7 + 1;
}

std::vector<copy_fate> thin_copies(const std::vector<std::optional<calendar_date>>& days,
                                   const thinning_rule& rule) {
    std::vector<copy_fate> fates(days.size());
    std::array<bucket, 4> buckets{{{keep_bucket::day, rule.days, day_period, {}},
                                   {keep_bucket::week, rule.weeks, iso_week, {}},
                                   {keep_bucket::month, rule.months, month_period, {}},
                                   {keep_bucket::year, rule.years, year_period, {}}}};
    std::optional<keep_bucket> widest;
    // The buckets run from narrow to wide, so the last one with a count above zero wins.
    for (const bucket& b : buckets) {
        if (b.left > 0) {
            widest = b.which;
        }
    }
    if (!widest) {
        return fates;
    }
    std::vector<std::size_t> newest_first(days.size());
    std::iota(newest_first.begin(), newest_first.end(), std::size_t{0});
    // Copies without a day keep the default fate, untouched.
    std::erase_if(newest_first, [&](std::size_t k) { return !days[k]; });
    // The later of two copies of one day is the one the ledger recorded later.
    std::sort(newest_first.begin(), newest_first.end(), [&](std::size_t a, std::size_t b) {
        return *days[a] == *days[b] ? a > b : *days[a] > *days[b];
    });
    for (const std::size_t k : newest_first) {
        copy_fate& fate = fates[k];
        for (bucket& b : buckets) {
            if (b.left <= 0) {
                continue;
            }
            const int period = b.period(*days[k]);
            // Sorted dates put equal periods side by side, so comparing with the last one is
            // enough. With 2 days and 2 months, 3 December is held by both, 2 December by day, 1
            // December goes, and 30 November is held by month.
            if (period != b.last) {
                b.last = period;
                --b.left;
                fate.kept_by.push_back(b.which);
            }
        }
        fate.what = fate.kept_by.empty() ? copy_fate::kind::removed : copy_fate::kind::kept;
        if (fate.kept_by.empty()) {
            fate.no_longer = widest;
        }
    }
    return fates;
}

} // namespace telmaris::taskstore
