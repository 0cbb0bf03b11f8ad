#pragma once

#include <filesystem>

// Starting Monitor at login: an entry the desktop reads as the user logs in, kept apart from the
// task files. On Linux an XDG autostart entry, on Windows a shortcut in the Startup folder.
namespace telmaris::platform {

/// The folder the desktop starts programs from at login: `$XDG_CONFIG_HOME/autostart` (by default
/// `~/.config/autostart`) on Linux, the user's Startup folder on Windows; empty when the system
/// names none.
std::filesystem::path login_start_folder();

/// The entry's file in `start_folder`.
std::filesystem::path login_entry(const std::filesystem::path& start_folder);

/// True when the entry in `start_folder` is there, is not switched off and starts the Monitor of
/// `program_folder`; an entry that starts another folder's Monitor does not count.
bool monitor_starts_at_login(const std::filesystem::path& start_folder,
                             const std::filesystem::path& program_folder);

/// On: writes the entry whole, for this folder's Monitor, in place of whatever entry was there.
/// Off: removes the entry when it starts this folder's Monitor, and leaves another folder's be.
/// True when the entry is then as asked.
bool set_monitor_start_at_login(const std::filesystem::path& start_folder,
                                const std::filesystem::path& program_folder, bool on);

} // namespace telmaris::platform
