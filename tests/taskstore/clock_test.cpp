/*
 * Checks that now_hhmm cuts a time text to hours and minutes, both on given texts and on the real
 * clock.
 */
#include "taskstore/clock.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

// A one-digit hour gains a zero, so 9:05:07 gives 09:05.
TEST(now_hhmm, always_gives_two_hour_digits) {
    const std::pair<const char*, const char*> cases[] = {
        {"9:05:07", "09:05"},  {"19:05:07", "19:05"}, {"7:00:00", "07:00"},
        {"23:59:59", "23:59"}, {"0:00:00", "00:00"},  {"00:01:02", "00:01"},
    };
    for (const auto& [time_text, expected] : cases) {
        SCOPED_TRACE(time_text);
        EXPECT_EQ(now_hhmm(time_text), expected);
    }
}

TEST(now_hhmm, the_system_clock_gives_a_time_text_of_that_shape) {
    const system_clock clock;
    const std::string hhmm = now_hhmm(clock);
    // The length is settled first because hhmm[2] needs at least three characters.
    ASSERT_EQ(hhmm.size(), 5u);
    EXPECT_EQ(hhmm[2], ':');
    EXPECT_GE(clock.today().year, 2000);
}

} // namespace
} // namespace telmaris::taskstore
