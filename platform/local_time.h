#pragma once

#include <cstdint>

namespace telmaris::platform {

struct local_time {
    int year = 0;
    int month = 0; ///< 1 to 12
    int day = 0;   ///< 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

/// The wall-clock time of the system's time zone.
local_time local_now();
/// The wall-clock time of the system's time zone at `seconds` since 1970.
local_time local_time_at(std::int64_t seconds);

} // namespace telmaris::platform
