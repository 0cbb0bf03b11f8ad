#pragma once

#include <filesystem>
#include <string>

// start_menu_declined=<folder> in options.ini: the old program folder the Start menu's entries
// start that the user chose to leave them at, so that Config does not ask again for it.
namespace telmaris::taskstore {

inline constexpr const char* start_menu_declined_key = "start_menu_declined";

/// Whether the user declined to point the entries away from `old_folder` (its path text).
bool start_menu_declined(const std::filesystem::path& program_folder,
                         const std::string& old_folder);

/// Keeps `old_folder` as the one declined, under the lock, the other lines as they were. False
/// when options.ini could not be read or written.
bool decline_start_menu(const std::filesystem::path& program_folder, const std::string& old_folder);

} // namespace telmaris::taskstore
