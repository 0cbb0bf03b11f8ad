#pragma once

// The menu of programs' entries of Config and Monitor, planted as the install (Linux) or a first
// start (Windows) makes them, and read back as the desktop reads them, on this system.
#include "platform/file_ops.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "platform/shell_link_win.h"
#include "platform/start_menu.h"
#include "platform/start_menu_win.h"

namespace telmaris::test {

inline bool plant_start_menu(const std::filesystem::path& menu_folder,
                             const std::filesystem::path& program_folder) {
    return platform::add_start_menu_shortcuts(menu_folder, program_folder);
}

/// What Config's entry and Monitor's start, in that order.
inline std::vector<std::optional<std::filesystem::path>>
start_menu_programs(const std::filesystem::path& menu_folder) {
    return {platform::shell_link_target(menu_folder / L"Telmaris Config.lnk"),
            platform::shell_link_target(menu_folder / L"Telmaris Monitor.lnk")};
}

inline std::vector<std::optional<std::filesystem::path>>
programs_of(const std::filesystem::path& program_folder) {
    return {program_folder / L"Config.exe", program_folder / L"Monitor.exe"};
}

/// While it lives, a Config started in `program_folder` finds no menu entries of another folder
/// to ask about: on Windows the shortcuts a first start made (the test's own Wine user's) are
/// pointed at it.
class start_menu_of {
public:
    explicit start_menu_of(const std::filesystem::path& program_folder) {
        platform::point_start_menu_at(platform::start_menu_folder(), program_folder);
    }
};

} // namespace telmaris::test
#else
#include "platform/desktop_entry.h"
#include "tests/support/environment_variable.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace telmaris::test {

inline bool plant_start_menu(const std::filesystem::path& menu_folder,
                             const std::filesystem::path& program_folder) {
    std::filesystem::create_directories(menu_folder);
    const std::pair<const char*, const char*> launchers[] = {
        {"telmaris-config.desktop", "Config"}, {"telmaris-monitor.desktop", "Monitor"}};
    for (const auto& [entry, program] : launchers) {
        write_file(menu_folder / entry,
                   std::string("[Desktop Entry]\nType=Application\nName=Telmaris ") + program +
                       "\nExec=" +
                       platform::desktop_exec_value(platform::path_text(program_folder / program)) +
                       "\nIcon=telmaris\nCategories=Utility;Archiving;\n");
    }
    return true;
}

inline std::vector<std::optional<std::filesystem::path>>
start_menu_programs(const std::filesystem::path& menu_folder) {
    std::vector<std::optional<std::filesystem::path>> programs;
    for (const char* entry : {"telmaris-config.desktop", "telmaris-monitor.desktop"}) {
        const std::optional<std::string> exec =
            platform::desktop_entry_value(file_text(menu_folder / entry), "Exec");
        const std::optional<std::string> program =
            exec ? platform::desktop_exec_program(*exec) : std::nullopt;
        programs.push_back(program ? std::optional(platform::to_path(*program)) : std::nullopt);
    }
    return programs;
}

inline std::vector<std::optional<std::filesystem::path>>
programs_of(const std::filesystem::path& program_folder) {
    return {program_folder / "Config", program_folder / "Monitor"};
}

/// While it lives, a Config started in `program_folder` finds no menu entries of another folder
/// to ask about: on Linux the menu's folder is an empty one of its own, so that the launchers a
/// developer installed are neither seen nor touched.
class start_menu_of {
public:
    explicit start_menu_of(const std::filesystem::path& /*program_folder*/) {}

private:
    temp_folder data_;
    environment_variable data_home_{"XDG_DATA_HOME", platform::path_text(data_.path())};
};

} // namespace telmaris::test
#endif
