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

} // namespace telmaris::test
#else
#include "platform/desktop_entry.h"
#include "tests/support/files.h"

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

} // namespace telmaris::test
#endif
