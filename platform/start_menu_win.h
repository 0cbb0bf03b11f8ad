#pragma once

#include <filesystem>

namespace telmaris::platform {

/// The Start menu's folder of our shortcuts: `Telmaris` in the user's Programs folder.
std::filesystem::path start_menu_folder();

/// When `menu_folder` does not exist, makes it with `Telmaris Config.lnk` and
/// `Telmaris Monitor.lnk` for the programs of `program_folder`; a folder already there is left as
/// it is. True when nothing failed.
bool add_start_menu_shortcuts(const std::filesystem::path& menu_folder,
                              const std::filesystem::path& program_folder);

} // namespace telmaris::platform
