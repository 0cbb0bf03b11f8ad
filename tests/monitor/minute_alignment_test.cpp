#include "monitor/minute_alignment.h"

#include <gtest/gtest.h>

namespace telmaris::monitor {
namespace {

TEST(milliseconds_to_next_tick, lands_just_after_the_next_minute_start) {
    constexpr int minute = 60000;
    const int ten_thirty = (10 * 60 + 30) * minute;
    for (const int into_minute : {0, tick_margin_ms, 1, 30000, 59999}) {
        SCOPED_TRACE(into_minute);
        const int now = ten_thirty + into_minute;
        EXPECT_EQ(now + milliseconds_to_next_tick(now), ten_thirty + minute + tick_margin_ms);
    }
    // The last minute of the day leads into the first of the next.
    const int last = 24 * 60 * minute - 1;
    EXPECT_EQ(milliseconds_to_next_tick(last), 1 + tick_margin_ms);
}

} // namespace
} // namespace telmaris::monitor
