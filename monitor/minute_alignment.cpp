/*
 * Works out how long to wait until the next full minute, plus a margin.
 */
#include "monitor/minute_alignment.h"

namespace telmaris::monitor {

int milliseconds_to_next_tick(int ms_since_midnight) {
    constexpr int minute_ms = 60000;
    // At 61000 the remainder is 1000, leaving 59000; exactly on a minute, a whole 60000.
    const int into_minute = ms_since_midnight % minute_ms;
    return minute_ms - into_minute + tick_margin_ms;
}

} // namespace telmaris::monitor
