/*
 * Reads the local clock from Windows, or takes seconds since 1970 through a FILETIME and UTC
 * fields to the system's time zone.
 */
#include "local_time.h"

#include <windows.h>

namespace telmaris::platform {

local_time local_now() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

local_time local_time_at(std::int64_t seconds) {
    // FILETIME counts 100 ns steps from 1601, 11644473600 s before 1970.
    const auto ticks = static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
    const FILETIME at{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    // When either conversion fails, the result is the current local time, not an empty one.
    if (::FileTimeToSystemTime(&at, &utc) == 0 ||
        ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == 0) {
        return local_now();
    }
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

} // namespace telmaris::platform
