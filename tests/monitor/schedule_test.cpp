/*
 * Checks with fixed dates and clock texts when a task item is due, and where its run_date moves
 * once it has been taken. The table rows go through take_if_due, which both answers and rewrites
 * the item, so the answer is checked before the date. Further tests take the end of year 9999,
 * items that can never be due, and the choice of the soonest item in a table. Time comes from a
 * fake clock or a written-out tick_minute, so results don't depend on the day of the run.
 */
#include "monitor/schedule.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

namespace telmaris::monitor {
namespace {

using taskstore::calendar_date;

// One item's schedule, the moment it is asked about, and both results expected. The rows make an
// item due when its run_date is today or earlier and its run_time equals the clock's minute.
struct due_case {
    const char* name;
    // In the rows, 1 to 5 step that many days, 6 goes from Friday to Monday, 7 skips Sunday, 8
    // steps a week and 9 a month. Other codes (0, -1, 12) are due but keep their date.
    std::int16_t frequency;
    const char* run_date;
    calendar_date today;
    // May have a one-digit hour: "9:05:07" matches the run time "09:05", while a run_time of
    // "9:05" matches nothing. Padding is thus expected on the clock's side only.
    const char* time_text;
    const char* run_time;
    bool due;
    // A day the next month lacks runs over into the month after: 31.01.2021 would be 31 February,
    // three days past the 28th, so 03.03.2021. A missed monthly date moves one month only, and may
    // still lie in the past.
    const char* next_run_date; ///< what run_date holds afterwards
};

// 2021-04-08 is a Thursday, 04-09 a Friday, 04-10 a Saturday, 04-11 a Sunday.
// clang-format off
const due_case due_cases[] = {
    {"daily_on_its_day", 1, "08.04.2021", {2021, 4, 8}, "10:30:15", "10:30", true, "09.04.2021"},
    {"daily_one_digit_hour_clock", 1, "08.04.2021", {2021, 4, 8}, "9:05:07", "09:05", true, "09.04.2021"},
    {"run_date_in_the_past_lands_after_today", 2, "01.03.2021", {2021, 4, 8}, "10:30:00", "10:30", true, "10.04.2021"},
    {"run_date_tomorrow_is_not_due", 1, "09.04.2021", {2021, 4, 8}, "10:30:00", "10:30", false, "09.04.2021"},
    {"other_minute_is_not_due", 1, "08.04.2021", {2021, 4, 8}, "10:31:00", "10:30", false, "08.04.2021"},
    {"one_digit_hour_run_time_is_never_due", 1, "08.04.2021", {2021, 4, 8}, "9:05:00", "9:05", false, "08.04.2021"},
    {"every_3_days", 3, "08.04.2021", {2021, 4, 8}, "10:30:00", "10:30", true, "11.04.2021"},
    {"every_4_days", 4, "08.04.2021", {2021, 4, 8}, "10:30:00", "10:30", true, "12.04.2021"},
    {"every_5_days_over_month_end", 5, "28.04.2021", {2021, 4, 28}, "10:30:00", "10:30", true, "03.05.2021"},
    {"weekdays_from_thursday", 6, "08.04.2021", {2021, 4, 8}, "10:30:00", "10:30", true, "09.04.2021"},
    {"weekdays_from_friday_is_monday", 6, "09.04.2021", {2021, 4, 9}, "10:30:00", "10:30", true, "12.04.2021"},
    {"weekdays_from_saturday_is_sunday", 6, "10.04.2021", {2021, 4, 10}, "10:30:00", "10:30", true, "11.04.2021"},
    {"weekdays_from_sunday_is_monday", 6, "11.04.2021", {2021, 4, 11}, "10:30:00", "10:30", true, "12.04.2021"},
    {"not_sunday_from_friday", 7, "09.04.2021", {2021, 4, 9}, "10:30:00", "10:30", true, "10.04.2021"},
    {"not_sunday_from_saturday_is_monday", 7, "10.04.2021", {2021, 4, 10}, "10:30:00", "10:30", true, "12.04.2021"},
    {"not_sunday_from_sunday", 7, "11.04.2021", {2021, 4, 11}, "10:30:00", "10:30", true, "12.04.2021"},
    {"weekly_over_year_end", 8, "28.12.2021", {2021, 12, 28}, "10:30:00", "10:30", true, "04.01.2022"},
    {"monthly_december_to_january", 9, "15.12.2021", {2021, 12, 15}, "10:30:00", "10:30", true, "15.01.2022"},
    {"monthly_31_january_common_year", 9, "31.01.2021", {2021, 1, 31}, "10:30:00", "10:30", true, "03.03.2021"},
    {"monthly_31_january_leap_year", 9, "31.01.2024", {2024, 1, 31}, "10:30:00", "10:30", true, "02.03.2024"},
    {"monthly_31_march_is_1_may", 9, "31.03.2021", {2021, 3, 31}, "10:30:00", "10:30", true, "01.05.2021"},
    {"monthly_missed_catches_up_one_month", 9, "15.01.2021", {2021, 4, 8}, "10:30:00", "10:30", true, "15.02.2021"},
    {"daily_over_leap_day", 1, "28.02.2024", {2024, 2, 28}, "10:30:00", "10:30", true, "29.02.2024"},
    {"daily_over_common_february", 1, "28.02.2021", {2021, 2, 28}, "10:30:00", "10:30", true, "01.03.2021"},
    {"once_keeps_its_date", 0, "01.04.2021", {2021, 4, 8}, "10:30:00", "10:30", true, "01.04.2021"},
    {"nothing_chosen_behaves_as_once", -1, "01.04.2021", {2021, 4, 8}, "10:30:00", "10:30", true, "01.04.2021"},
    {"unknown_code_keeps_its_date", 12, "01.04.2021", {2021, 4, 8}, "10:30:00", "10:30", true, "01.04.2021"},
    {"empty_run_date_is_never_due", 1, "", {2021, 4, 8}, "10:30:00", "10:30", false, ""},
    {"stale_run_date_text_is_never_due", 1, "8.4.2021", {2021, 4, 8}, "10:30:00", "10:30", false, "8.4.2021"},
    {"empty_run_time_is_never_due", 1, "08.04.2021", {2021, 4, 8}, "10:30:00", "", false, "08.04.2021"},
};
// clang-format on

// Rows print as their names.
void PrintTo(const due_case& row, std::ostream* out) {
    *out << row.name;
}

// The plain TESTs below share this name without using the class. The rows register under
// codes/due_test, so the two kinds don't collide.
class due_test : public testing::TestWithParam<due_case> {};

TEST_P(due_test, answers_and_advances) {
    const due_case& c = GetParam();
    taskstore::task_item item;
    item.frequency = c.frequency;
    item.run_date = c.run_date;
    item.run_time = c.run_time;
    const test::fake_clock clock(c.today, c.time_text);

    // Must run before the next check, because this call is what rewrites run_date.
    EXPECT_EQ(take_if_due(item, minute_now(clock)).due, c.due);
    EXPECT_EQ(item.run_date, c.next_run_date);
}

// The row's name ends the test's name, as in codes/due_test.answers_and_advances/every_3_days, so
// names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(codes, due_test, testing::ValuesIn(due_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A run date past 31.12.9999 would be written as a five-digit year that reads back as another.
TEST(due_test, a_run_date_that_would_pass_the_last_year_stays) {
    struct {
        std::int16_t frequency;
        const char* run_date;
        // True where the step would leave year 9999: a week from 24.12 lands on 31.12 and is
        // taken, a week from 25.12 would be 1 January 10000 and is refused.
        bool date_kept;
        const char* after;
    } const cases[] = {
        {1, "30.12.9999", false, "31.12.9999"}, {1, "31.12.9999", true, "31.12.9999"},
        {5, "27.12.9999", true, "27.12.9999"},  {6, "31.12.9999", true, "31.12.9999"},
        {8, "24.12.9999", false, "31.12.9999"}, {8, "25.12.9999", true, "25.12.9999"},
        {9, "30.11.9999", false, "30.12.9999"}, {9, "15.12.9999", true, "15.12.9999"},
    };
    for (const auto& c : cases) {
        taskstore::task_item item;
        item.frequency = c.frequency;
        item.run_date = c.run_date;
        item.run_time = "10:30";
        // Asks on the run date itself, so the row is due. The result is dereferenced unchecked, so
        // each run_date here must be one that parses.
        const calendar_date day = *taskstore::parse_date_text(c.run_date);
        const due_answer answer = take_if_due(item, {day, "10:30"});
        EXPECT_TRUE(answer.due) << c.run_date;
        EXPECT_EQ(answer.date_kept, c.date_kept) << c.frequency << " " << c.run_date;
        EXPECT_EQ(item.run_date, c.after) << c.frequency << " " << c.run_date;
    }
}

// never_due_reason and next_due must agree: an item has a next time exactly when there is no
// reason against it.
TEST(due_test, what_can_never_be_due_and_when_the_rest_is_next) {
    const tick_minute now{{2021, 4, 8}, "10:30"};
    struct {
        const char* run_date;
        const char* run_time;
        bool never;
        // The current minute counts as gone: at 10:30, a 10:31 item is next today but a 10:30 one
        // tomorrow. Rows marked never leave this unset, and it isn't compared for them.
        calendar_date day;
    } const cases[] = {
        {"08.04.2021", "10:31", false, {2021, 4, 8}},
        {"08.04.2021", "10:30", false, {2021, 4, 9}},
        {"01.01.2021", "09:00", false, {2021, 4, 9}},
        {"20.04.2021", "09:00", false, {2021, 4, 20}},
        {"08.04.2021", "25:99", true, {}},
        {"08.04.2021", "9:05", true, {}},
        {"", "10:31", true, {}},
        {"8.4.2021", "10:31", true, {}},
    };
    for (const auto& c : cases) {
        taskstore::task_item item;
        item.frequency = 1;
        item.run_date = c.run_date;
        item.run_time = c.run_time;
        EXPECT_EQ(never_due_reason(item).has_value(), c.never) << c.run_date << " " << c.run_time;
        const std::optional<due_time> when = next_due(item, now);
        ASSERT_EQ(when.has_value(), !c.never) << c.run_date << " " << c.run_time;
        if (when) {
            EXPECT_EQ(when->day, c.day) << c.run_date << " " << c.run_time;
            EXPECT_EQ(when->hhmm, c.run_time);
        }
    }
}

// Item 2 has the earlier date but hour 25, so it is passed over; item 3, today at 23:00, beats
// item 1, tomorrow at 08:00. Indexes count from 1.
TEST(due_test, the_next_item_is_the_soonest_that_can_be_due) {
    taskstore::task_table table;
    table.kolvo = 3;
    table.item(1).run_date = "09.04.2021";
    table.item(1).run_time = "08:00";
    table.item(2).run_date = "08.04.2021";
    table.item(2).run_time = "25:00";
    table.item(3).run_date = "08.04.2021";
    table.item(3).run_time = "23:00";
    const std::optional<next_item> next = next_due_item(table, {{2021, 4, 8}, "10:30"});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->index, 3);
    EXPECT_EQ(next->when, (due_time{{2021, 4, 8}, "23:00"}));
    // Lowering the count hides item 3 although its fields are still filled in; neither item left
    // has a usable time.
    table.kolvo = 2;
    table.item(1).run_time = "";
    EXPECT_FALSE(next_due_item(table, {{2021, 4, 8}, "10:30"}));
}

} // namespace
} // namespace telmaris::monitor
