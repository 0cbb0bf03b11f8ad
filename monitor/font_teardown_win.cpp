#include "monitor/font_teardown.h"

namespace telmaris::monitor {

// The system's own font database reads nothing at the program's end.
void skip_font_teardown() {}

} // namespace telmaris::monitor
