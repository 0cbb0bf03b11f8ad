/*
 * Turns seconds since 1970 into local calendar fields through the C library.
 */
#include "local_time.h"

#include <ctime>

namespace telmaris::platform {

local_time local_now() {
    return local_time_at(std::time(nullptr));
}

local_time local_time_at(std::int64_t seconds) {
    const auto at = static_cast<std::time_t>(seconds);
    std::tm parts{};
    ::localtime_r(&at, &parts);
    // tm counts years from 1900 and months from 0, so 124 and 0 give 2024 and 1.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

} // namespace telmaris::platform
