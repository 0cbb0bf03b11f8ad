#include "local_time.h"

#include <windows.h>

namespace telmaris::platform {

local_time local_now() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

} // namespace telmaris::platform
