/*
 * Keeps Monitor's login start on Windows as a shortcut in the user's Startup folder. Ownership
 * rests on the shortcut's target alone, which the query and the removal both compare with
 * Monitor.exe in the given program folder. Nothing is cached, so a shortcut deleted or repointed
 * by hand is noticed at the next call.
 */
#include "platform/autostart.h"
#include "platform/shell_link_win.h"

#include <optional>
#include <system_error>

namespace telmaris::platform {
namespace {

std::filesystem::path monitor_of(const std::filesystem::path& program_folder) {
    return program_folder / L"Monitor.exe";
}

// Whether the shortcut starts another folder's Monitor; an unreadable one is taken for ours, as it
// bears our name.
bool starts_other_monitor(const std::filesystem::path& entry,
                          const std::filesystem::path& program_folder) {
    const std::optional<std::filesystem::path> target = shell_link_target(entry);
    return target && !same_file_path(*target, monitor_of(program_folder));
}

} // namespace

std::filesystem::path login_start_folder() {
    return known_folder(FOLDERID_Startup);
}

std::filesystem::path login_entry(const std::filesystem::path& start_folder) {
    return start_folder / L"Telmaris Monitor.lnk";
}

bool monitor_starts_at_login(const std::filesystem::path& start_folder,
                             const std::filesystem::path& program_folder) {
    if (start_folder.empty()) {
        return false;
    }
    const std::optional<std::filesystem::path> target =
        shell_link_target(login_entry(start_folder));
    // An unreadable shortcut counts as not starting Monitor here, although
    // set_monitor_start_at_login will still remove it.
    return target && same_file_path(*target, monitor_of(program_folder));
}

bool set_monitor_start_at_login(const std::filesystem::path& start_folder,
                                const std::filesystem::path& program_folder, bool on) {
    if (start_folder.empty()) {
        return false;
    }
    const std::filesystem::path entry = login_entry(start_folder);
    if (on) {
        std::error_code error;
        std::filesystem::create_directories(start_folder, error);
        return !error && write_shell_link(entry, {monitor_of(program_folder), program_folder,
                                                  L"Резервное копирование по расписанию"});
    }
    std::error_code error;
    // For a missing file exists answers false and leaves the error clear, so the result is true:
    // nothing had to be removed. Another folder's shortcut gives true as well, while a failed
    // check gives false.
    if (!std::filesystem::exists(entry, error) || starts_other_monitor(entry, program_folder)) {
        return !error;
    }
    return ::DeleteFileW(entry.c_str()) != 0;
}

} // namespace telmaris::platform
