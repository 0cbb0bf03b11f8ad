#include "platform/foreground.h"

namespace telmaris::platform {

void let_others_take_the_foreground() {}

} // namespace telmaris::platform
