/*
 * Feeds typed texts to the run time check and to the date parser and compares only whether each is
 * accepted, so the value a date is parsed into is not looked at here. Both tests walk a table of
 * field_case rows.
 */
#include "taskstore/calendar_date.h"
#include "taskstore/run_time.h"

#include <gtest/gtest.h>
#include <string>

namespace telmaris::taskstore {
namespace {

struct field_case {
    const char* text;
    bool valid;
};

// What the editor accepts as typed: a time the clock can show, and a day the calendar has.
TEST(schedule_text, a_run_time_is_two_digit_hours_and_minutes_in_range) {
    // Rows such as 9:05 and 0905 fail by their shape, while 24:00 and 12:60 have the right shape
    // and fail by range.
    const field_case cases[] = {
        {"00:00", true},  {"23:59", true},  {"09:05", true},   {"9:05", false},
        {"24:00", false}, {"25:99", false}, {"12:60", false},  {"12-30", false},
        {"", false},      {"12:3a", false}, {"12:300", false}, {" 1:30", false},
        {"+9:05", false}, {"-1:00", false}, {"09:05 ", false}, {"0905", false},
    };
    for (const field_case& c : cases) {
        EXPECT_EQ(is_run_time(c.text), c.valid) << '"' << c.text << '"';
    }
}

TEST(schedule_text, a_run_date_is_a_day_that_exists) {
    // Year 0001 is the lowest year accepted here; 0000 is refused.
    const field_case cases[] = {
        {"08.04.2021", true},  {"29.02.2024", true},  {"31.12.9999", true},  {"31.02.2021", false},
        {"29.02.2021", false}, {"00.04.2021", false}, {"08.13.2021", false}, {"8.4.2021", false},
        {"", false},           {"08.04.21", false},   {"08/04/2021", false}, {"01.01.0000", false},
        {"01.01.0001", true},
    };
    for (const field_case& c : cases) {
        EXPECT_EQ(parse_real_date(c.text).has_value(), c.valid) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace telmaris::taskstore
