#pragma once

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

} // namespace telmaris::platform
