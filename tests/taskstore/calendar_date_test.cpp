/*
 * Checks the calendar arithmetic on fixed dates: carrying, the limits of the year, weekdays,
 * adding days and reading dd.mm.yyyy text.
 */
#include "taskstore/calendar_date.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

struct carry_case {
    int year, month, day;
    const char* expected;
};

// Days and months out of range roll on: day 0 is the last day of the month before, and month 0 is
// December of the year before. For 99 January 2021, taking off 31, 28 and 31 days leaves 9 April.
TEST(calendar_date, make_date_carries_over_like_calendar_arithmetic) {
    const carry_case cases[] = {
        {2021, 4, 31, "01.05.2021"},  {2021, 3, 0, "28.02.2021"},   {2024, 3, 0, "29.02.2024"},
        {2021, 2, 31, "03.03.2021"},  {2024, 2, 31, "02.03.2024"},  {2021, 13, 1, "01.01.2022"},
        {2021, 0, 15, "15.12.2020"},  {2021, 12, 32, "01.01.2022"}, {2024, 2, 29, "29.02.2024"},
        {2021, 1, 99, "09.04.2021"},  {1900, 2, 29, "01.03.1900"},  {2000, 2, 29, "29.02.2000"},
        {9999, 12, 31, "31.12.9999"},
    };
    for (const carry_case& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto date = make_date(c.year, c.month, c.day);
        // Ends the test on an empty result, which the next line would otherwise dereference.
        ASSERT_TRUE(date);
        EXPECT_EQ(date_text(*date), c.expected);
    }
}

// The limit applies after carrying: 32 December 9999 would fall in year 10000, and day 0 of
// January in year 1 falls in year 0.
TEST(calendar_date, make_date_outside_years_1_to_9999_is_nothing) {
    EXPECT_FALSE(make_date(0, 6, 1));
    EXPECT_FALSE(make_date(9999, 12, 32));
    EXPECT_FALSE(make_date(1, 1, 0));
}

TEST(calendar_date, weekdays_count_from_sunday_1) {
    EXPECT_EQ(weekday({2021, 4, 4}), 1); // Sunday
    EXPECT_EQ(weekday({2021, 4, 5}), 2);
    EXPECT_EQ(weekday({2021, 4, 9}), 6); // Friday
    EXPECT_EQ(weekday({2021, 4, 10}), 7);
    EXPECT_EQ(weekday({1899, 12, 30}), 7);
}

TEST(calendar_date, add_days_crosses_months_and_years) {
    EXPECT_EQ(add_days({2021, 12, 30}, 3), (calendar_date{2022, 1, 2}));
    EXPECT_EQ(add_days({2024, 2, 28}, 1), (calendar_date{2024, 2, 29}));
    EXPECT_EQ(add_days({2021, 3, 1}, -1), (calendar_date{2021, 2, 28}));
}

TEST(calendar_date, parse_date_text_takes_only_dd_mm_yyyy) {
    EXPECT_EQ(parse_date_text("08.04.2021"), (calendar_date{2021, 4, 8}));
    // The text's shape is strict but its day still carries over, as in make_date.
    EXPECT_EQ(parse_date_text("31.04.2021"), (calendar_date{2021, 5, 1}));
    for (const char* bad : {"", "8.04.2021", "08.4.2021", "08.04.21", "08-04-2021", "ab.cd.efgh",
                            "08.04.2021x", " 8.04.2021"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_date_text(bad));
    }
}

} // namespace
} // namespace telmaris::taskstore
