/*
 * Runs thin_copies over lists of copy dates and checks the fate it gives to the copy at each
 * index. The four numbers of a rule count days, weeks, months and years, and a copy stays when at
 * least one of them keeps it. Short cases are written as date texts and compared as a string of
 * letters; the case of a whole year compares the set of kept dates and the buckets that kept some
 * of them. ISO week numbers are checked on their own first.
 */
#include "taskstore/thinning.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace telmaris::taskstore {
namespace {

using kind = copy_fate::kind;

// An empty text stands for a copy whose name has no date. A text that is no real date would become
// undated as well, so the tables must hold only days that exist.
std::vector<std::optional<calendar_date>> days_of(const std::vector<std::string_view>& texts) {
    std::vector<std::optional<calendar_date>> days;
    for (const std::string_view text : texts) {
        days.push_back(text.empty() ? std::nullopt : parse_real_date(text));
    }
    return days;
}

// One letter a copy: k kept, - removed, u untouched.
std::string letters(const std::vector<copy_fate>& fates) {
    std::string out;
    for (const copy_fate& fate : fates) {
        out += fate.what == kind::kept ? 'k' : fate.what == kind::removed ? '-' : 'u';
    }
    return out;
}

TEST(thinning, iso_weeks_start_on_monday_and_belong_to_their_thursdays_year) {
    // The number is the ISO year times 100 plus the week: 29.12.2025 is a Monday whose Thursday is
    // 01.01.2026, hence 202601.
    const std::pair<std::string_view, int> cases[] = {
        {"01.01.2021", 202053}, // a Friday: week 53 of 2020
        {"03.01.2021", 202053}, // the Sunday that ends it
        {"04.01.2021", 202101}, {"31.12.2024", 202501}, {"29.12.2025", 202601},
        {"01.01.2016", 201553}, {"29.02.2024", 202409}, {"28.12.2026", 202653},
    };
    for (const auto& [text, week] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(iso_week(*parse_real_date(text)), week);
    }
}

TEST(thinning, keeps_the_newest_of_each_period_going_back_from_the_newest) {
    struct thinning_case {
        const char* what;
        std::vector<std::string_view> days; // ledger order
        thinning_rule rule;
        std::string expected;
    };
    // With {0, 2, 0, 0} the newest copy, 04.01.2021, fills week 202101 and 03.01.2021 fills
    // 202053, so the three older ones go. Two years added to the rule bring back 31.12.2020, the
    // newest copy of 2020.
    const thinning_case cases[] = {
        {"a week across the year's end, ISO week 53",
         {"28.12.2020", "31.12.2020", "01.01.2021", "03.01.2021", "04.01.2021"},
         {0, 2, 0, 0},
         "---kk"},
        {"that week and the years",
         {"28.12.2020", "31.12.2020", "01.01.2021", "03.01.2021", "04.01.2021"},
         {0, 2, 0, 2},
         "-k-kk"},
        {"copies of one day ordered by the ledger",
         {"05.03.2026", "05.03.2026", "04.03.2026"},
         {2, 0, 0, 0},
         "-kk"},
        {"a later record of an earlier day is older",
         {"05.03.2026", "04.03.2026"},
         {1, 0, 0, 0},
         "k-"},
        {"days with no copy are not counted",
         {"01.03.2026", "02.03.2026", "10.03.2026", "20.03.2026"},
         {3, 0, 0, 0},
         "-kkk"},
        {"months only",
         {"31.01.2026", "01.02.2026", "15.02.2026", "28.02.2026"},
         {0, 0, 2, 0},
         "k--k"},
        {"a leap day ends its month",
         {"28.02.2024", "29.02.2024", "01.03.2024"},
         {1, 0, 2, 0},
         "-kk"},
        {"an undated name is never judged", {"", "01.03.2026", "02.03.2026"}, {1, 0, 0, 0}, "u-k"},
        {"all zeros keep everything", {"01.03.2026", "02.03.2026"}, {0, 0, 0, 0}, "uu"},
        {"a negative count keeps nothing by it", {"01.03.2026", "02.03.2026"}, {-1, 1, 0, 0}, "-k"},
        {"no copies", {}, {7, 4, 12, 2}, ""},
    };
    for (const thinning_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Letters follow the order of the input, not of the dates, so the newest copy can be the
        // first letter, as in "k-".
        EXPECT_EQ(letters(thin_copies(days_of(c.days), c.rule)), c.expected);
    }
}

TEST(thinning, a_year_of_daily_copies_keeps_days_weeks_and_month_ends) {
    std::vector<std::optional<calendar_date>> days;
    // One copy for each day of 2025, so index k is day k + 1 of the year and the last index is
    // 364.
    for (calendar_date day{2025, 1, 1}; day.year == 2025; day = add_days(day, 1)) {
        days.emplace_back(day);
    }
    const std::vector<copy_fate> fates = thin_copies(days, {7, 4, 12, 2});
    std::set<std::string> kept;
    for (std::size_t k = 0; k < days.size(); ++k) {
        if (fates[k].what == kind::kept) {
            kept.insert(date_text(*days[k]));
        } else {
            EXPECT_EQ(fates[k].what, kind::removed);
            // The year is the longest period in the rule, and it is the one named for each copy
            // removed here.
            EXPECT_EQ(fates[k].no_longer, keep_bucket::year);
        }
    }
    // The 31st is a Wednesday of ISO week 1 of 2026; its weeks end on the 28th, 21st and 14th.
    const std::set<std::string> expected{"25.12.2025", "26.12.2025", "27.12.2025", "28.12.2025",
                                         "29.12.2025", "30.12.2025", "31.12.2025", "21.12.2025",
                                         "14.12.2025", "30.11.2025", "31.10.2025", "30.09.2025",
                                         "31.08.2025", "31.07.2025", "30.06.2025", "31.05.2025",
                                         "30.04.2025", "31.03.2025", "28.02.2025", "31.01.2025"};
    // Seven days, two more week ends and eleven more month ends make twenty; the year's newest
    // copy is already among the days.
    EXPECT_EQ(kept, expected);
    using enum keep_bucket;
    // The newest copy is the newest of its day, week, month and year at once. The vectors are
    // compared in order, so the buckets must be listed from day to year.
    EXPECT_EQ(fates.back().kept_by, (std::vector{day, week, month, year}));
    EXPECT_EQ(fates[361].kept_by, (std::vector{day, week})); // 28.12
    EXPECT_EQ(fates[354].kept_by, (std::vector{week}));      // 21.12
    EXPECT_EQ(fates[333].kept_by, (std::vector{month}));     // 30.11
}

} // namespace
} // namespace telmaris::taskstore
