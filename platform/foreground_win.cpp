#include "platform/foreground.h"

#include <windows.h>

namespace telmaris::platform {

void let_others_take_the_foreground() {
    ::AllowSetForegroundWindow(ASFW_ANY);
}

} // namespace telmaris::platform
