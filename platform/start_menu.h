#pragma once

#include <filesystem>
#include <optional>

// The programs' entries in the system's menu of programs, where a first start gives them.
namespace telmaris::platform {

/// On Windows, gives the Start menu a folder `Telmaris` with shortcuts to this program folder's
/// Config and Monitor, made only while that folder does not exist: a shortcut the user removed
/// from it stays removed. Linux desktops take their launchers from the install step instead.
void add_start_menu_once(const std::filesystem::path& program_folder);

/// Where the entries are kept: the Start menu's `Telmaris` folder on Windows,
/// `$XDG_DATA_HOME/applications` (by default `~/.local/share/applications`) on Linux; empty when
/// the system names none.
std::filesystem::path start_menu_folder();

/// The program folder whose Config the entry in `menu_folder` starts, when that is not
/// `program_folder`: the folder was moved, or a new version unzipped beside it. Nothing when
/// there is no entry, it cannot be read, or it starts this folder's Config.
std::optional<std::filesystem::path>
start_menu_elsewhere(const std::filesystem::path& menu_folder,
                     const std::filesystem::path& program_folder);

/// Points the entries of Config and Monitor in `menu_folder` that are there at `program_folder`'s
/// programs, each written whole, the rest of each as it was. True when each was.
bool point_start_menu_at(const std::filesystem::path& menu_folder,
                         const std::filesystem::path& program_folder);

} // namespace telmaris::platform
