#pragma once

#include <filesystem>

// The programs' entries in the system's menu of programs, where a first start gives them.
namespace telmaris::platform {

/// On Windows, gives the Start menu a folder `Telmaris` with shortcuts to this program folder's
/// Config and Monitor, made only while that folder does not exist: a shortcut the user removed
/// from it stays removed. Linux desktops take their launchers from the install step instead.
void add_start_menu_once(const std::filesystem::path& program_folder);

} // namespace telmaris::platform
