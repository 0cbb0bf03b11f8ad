/*
 * Checks when overdue_days calls a copy late and how days_text words the number. An item is late
 * once its period and one more day have passed since its newest copy, or since its first run date
 * if it has none. The result is the days since then, not the days beyond the grace.
 */
#include "taskstore/overdue.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

// A null newest stands for an item never copied, and empty days for one that is not late.
struct overdue_case {
    const char* name;
    std::int16_t frequency;
    const char* newest;
    calendar_date today;
    const char* now;
    std::optional<int> days;
};

// Copies made on Friday 9 April 2021 at 10:30.
const overdue_case overdue_cases[] = {
    {"daily, two days on: within its grace",
     1,
     "2021-04-09 10:30:05",
     {2021, 4, 11},
     "10:30",
     std::nullopt},
    {"daily, a minute past its grace", 1, "2021-04-09 10:30:05", {2021, 4, 11}, "10:31", 2},
    {"every 5 days, on its sixth", 5, "2021-04-09 10:30:05", {2021, 4, 15}, "10:00", std::nullopt},
    {"weekdays, over the weekend", 6, "2021-04-09 10:30:05", {2021, 4, 12}, "12:00", std::nullopt},
    {"weekly, a week and two days", 8, "2021-04-09 10:30:05", {2021, 4, 18}, "12:00", 9},
    {"monthly, a month on", 9, "2021-04-09 10:30:05", {2021, 5, 9}, "12:00", std::nullopt},
    {"monthly, 33 days on", 9, "2021-04-09 10:30:05", {2021, 5, 12}, "12:00", 33},
    {"once, long ago", 0, "2021-04-09 10:30:05", {2022, 4, 9}, "12:00", std::nullopt},
    {"never copied, due since 01.04", 1, nullptr, {2021, 4, 9}, "12:00", 8},
};

TEST(overdue, a_copy_is_late_past_its_period_and_a_grace_day) {
    // For the daily rows, 9 April 10:30 plus one day and one of grace ends on 11 April at 10:30:
    // 10:30 is still in time, 10:31 is late by 2 days. Weekly ends after 8 days, so the 9th is
    // late.
    for (const overdue_case& row : overdue_cases) {
        SCOPED_TRACE(row.name);
        task_item item;
        item.frequency = row.frequency;
        item.run_date = "01.04.2021";
        item.run_time = "10:30";
        // A std::string cannot be made from a null pointer, so null becomes an empty optional
        // first.
        const std::optional<std::string> newest =
            row.newest ? std::optional<std::string>(row.newest) : std::nullopt;
        EXPECT_EQ(overdue_days(item, newest, {row.today, row.now}), row.days);
    }
}

TEST(overdue, an_item_that_can_never_be_due_is_never_late) {
    task_item item;
    item.frequency = 1;
    item.run_date = "01.04.2021";
    // The hour has one digit. With "10:30" the same daily item, never copied, is late in the table
    // above.
    item.run_time = "9:05";
    EXPECT_EQ(overdue_days(item, std::nullopt, {{2022, 1, 1}, "12:00"}), std::nullopt);
}

TEST(overdue, days_are_told_in_the_right_form) {
    // The last digit picks the Russian form, except that 11 to 14 take "дней". 111 shows that the
    // last two digits are looked at, not the whole number.
    const std::pair<int, const char*> cases[] = {
        {1, "1 день"},   {2, "2 дня"},    {4, "4 дня"},   {5, "5 дней"},    {11, "11 дней"},
        {12, "12 дней"}, {21, "21 день"}, {32, "32 дня"}, {111, "111 дней"}};
    for (const auto& [days, text] : cases) {
        EXPECT_EQ(days_text(days), text);
    }
}

} // namespace
} // namespace telmaris::taskstore
