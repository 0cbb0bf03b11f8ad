/*
 * Gives the user's Programs folder a subfolder with two shortcuts, using the creation of that
 * subfolder as the mark that the work is done. The folder is looked up first, and an empty answer
 * ends the work before anything is made.
 */
#include "platform/start_menu_win.h"

#include "platform/shell_link_win.h"
#include "platform/start_menu.h"

#include <system_error>

namespace telmaris::platform {

std::filesystem::path start_menu_folder() {
    const std::filesystem::path programs = known_folder(FOLDERID_Programs);
    // Kept empty when the lookup fails: appending would give a relative path, resolved against the
    // current folder.
    return programs.empty() ? programs : programs / L"Telmaris";
}

bool add_start_menu_shortcuts(const std::filesystem::path& menu_folder,
                              const std::filesystem::path& program_folder) {
    if (menu_folder.empty()) {
        return false;
    }
    std::error_code error;
    // False without an error means that the folder was already there, which counts as success.
    if (!std::filesystem::create_directory(menu_folder, error)) {
        return !error;
    }
    const bool config =
        write_shell_link(menu_folder / L"Telmaris Config.lnk",
                         {program_folder / L"Config.exe", program_folder, L"Задание копирования"});
    // Written even if the first shortcut failed, since the results are combined only afterwards.
    const bool monitor = write_shell_link(
        menu_folder / L"Telmaris Monitor.lnk",
        {program_folder / L"Monitor.exe", program_folder, L"Резервное копирование по расписанию"});
    return config && monitor;
}

void add_start_menu_once(const std::filesystem::path& program_folder) {
    add_start_menu_shortcuts(start_menu_folder(), program_folder);
}

} // namespace telmaris::platform
