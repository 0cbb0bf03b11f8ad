/*
 * Keeps the Start menu folder and its two shortcuts, all driven by the `shortcuts` table. First
 * creation, finding where the entries lead and pointing them elsewhere share its link names, and
 * both writers go through `write_shortcut`.
 */
#include "platform/start_menu_win.h"

#include "platform/shell_link_win.h"
#include "platform/start_menu.h"

#include <system_error>

namespace telmaris::platform {
namespace {

struct shortcut {
    const wchar_t* link;
    const wchar_t* program;
    const wchar_t* description;
};
// Config has to stay first: `start_menu_elsewhere` reads entry 0.
constexpr shortcut shortcuts[] = {
    {L"Telmaris Config.lnk", L"Config.exe", L"Задание копирования"},
    {L"Telmaris Monitor.lnk", L"Monitor.exe", L"Резервное копирование по расписанию"}};

bool write_shortcut(const std::filesystem::path& menu_folder, const shortcut& each,
                    const std::filesystem::path& program_folder) {
    return write_shell_link(menu_folder / each.link,
                            {program_folder / each.program, program_folder, each.description});
}

} // namespace

std::filesystem::path start_menu_folder() {
    const std::filesystem::path programs = known_folder(FOLDERID_Programs);
    // An empty path stays empty; appending to it would give a relative `Telmaris`.
    return programs.empty() ? programs : programs / L"Telmaris";
}

bool add_start_menu_shortcuts(const std::filesystem::path& menu_folder,
                              const std::filesystem::path& program_folder) {
    if (menu_folder.empty()) {
        return false;
    }
    std::error_code error;
    // False without an error means the folder was already there, which counts as success with
    // nothing written.
    if (!std::filesystem::create_directory(menu_folder, error)) {
        return !error;
    }
    bool all = true;
    for (const shortcut& each : shortcuts) {
        // The write stands before `&& all`, so one failure does not skip the next shortcut.
        all = write_shortcut(menu_folder, each, program_folder) && all;
    }
    return all;
}

void add_start_menu_once(const std::filesystem::path& program_folder) {
    add_start_menu_shortcuts(start_menu_folder(), program_folder);
}

std::optional<std::filesystem::path>
start_menu_elsewhere(const std::filesystem::path& menu_folder,
                     const std::filesystem::path& program_folder) {
    if (menu_folder.empty()) {
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> target =
        shell_link_target(menu_folder / shortcuts[0].link);
    if (!target || !target->is_absolute() ||
        same_file_path(target->parent_path(), program_folder)) {
        return std::nullopt;
    }
    // With a target of `D:\New\Config.exe` and a `program_folder` of `D:\Old`, this gives
    // `D:\New`.
    return target->parent_path();
}

bool point_start_menu_at(const std::filesystem::path& menu_folder,
                         const std::filesystem::path& program_folder) {
    bool all = true;
    for (const shortcut& each : shortcuts) {
        std::error_code error;
        // An entry that is not there is passed over and does not make the result false.
        if (std::filesystem::exists(menu_folder / each.link, error)) {
            all = write_shortcut(menu_folder, each, program_folder) && all;
        }
    }
    return all;
}

} // namespace telmaris::platform
