#include "platform/start_menu.h"

namespace telmaris::platform {

// The install step writes the desktop's launchers (scripts/install_launchers.sh): a program
// started from its folder adds none of its own.
void add_start_menu_once(const std::filesystem::path&) {}

} // namespace telmaris::platform
