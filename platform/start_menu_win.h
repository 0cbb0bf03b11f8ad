#pragma once

#include "platform/start_menu.h"

#include <filesystem>

namespace telmaris::platform {

/// When `menu_folder` does not exist, makes it with `Telmaris Config.lnk` and
/// `Telmaris Monitor.lnk` for the programs of `program_folder`; a folder already there is left as
/// it is. True when nothing failed.
bool add_start_menu_shortcuts(const std::filesystem::path& menu_folder,
                              const std::filesystem::path& program_folder);

} // namespace telmaris::platform
