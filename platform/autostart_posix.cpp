/*
 * Keeps Monitor's login start on Linux as a single desktop entry file in the XDG autostart folder.
 * The query and the switch both locate the file through login_entry and read its Exec to tell
 * whether it belongs to the Monitor of the given program folder. The file is the only record, so
 * edits made to it by the desktop or the user count at the next call.
 */
#include "platform/autostart.h"
#include "platform/desktop_entry.h"
#include "platform/file_ops.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace telmaris::platform {
namespace {

// Long enough for the desktop's tray and notification service to be there when Monitor starts.
constexpr int start_delay_seconds = 10;

std::filesystem::path monitor_of(const std::filesystem::path& program_folder) {
    return program_folder / "Monitor";
}

// An XDG base directory is taken from the environment only when it is an absolute path.
std::optional<std::filesystem::path> absolute_from_environment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails here too, as its first character is the terminator.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

bool is_switched_off(const std::string& entry) {
    // Either key alone switches the entry off. A key that is absent equals neither text, so it
    // leaves the entry on.
    return desktop_entry_value(entry, "Hidden") == "true" ||
           desktop_entry_value(entry, "X-GNOME-Autostart-enabled") == "false";
}

bool same_program(const std::filesystem::path& one, const std::filesystem::path& other) {
    std::error_code error;
    // The paths are compared as text first, which needs no file on disk, so an entry still matches
    // after its program has gone. equivalent then catches two names for one file, such as a
    // symbolic link; with an error code passed it answers false on failure instead of throwing.
    return one.lexically_normal() == other.lexically_normal() ||
           std::filesystem::equivalent(one, other, error);
}

// Whether the entry's Exec starts this folder's Monitor, whether or not the entry is switched off.
bool starts_this_monitor(const std::string& entry, const std::filesystem::path& program_folder) {
    const std::optional<std::string> exec = desktop_entry_value(entry, "Exec");
    // An entry with no usable Exec gives no program and so counts as not ours; switching off then
    // leaves it in place.
    const std::optional<std::string> program = exec ? desktop_exec_program(*exec) : std::nullopt;
    return program && same_program(to_path(*program), monitor_of(program_folder));
}

std::string entry_text(const std::filesystem::path& program_folder) {
    // This replaces the whole file, so a Hidden key or a disabled flag from an earlier entry is
    // gone once Monitor is switched on.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Telmaris Monitor\n"
           "Name[ru]=Монитор Telmaris\n"
           "Comment=Makes the backup copies on schedule\n"
           "Comment[ru]=Резервное копирование по расписанию\n"
           "Exec=" +
           desktop_exec_value(path_text(monitor_of(program_folder))) +
           "\n"
           "Icon=telmaris\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n"
           "X-GNOME-Autostart-Delay=" +
           std::to_string(start_delay_seconds) + "\n";
}

} // namespace

std::filesystem::path login_start_folder() {
    if (const auto config = absolute_from_environment("XDG_CONFIG_HOME")) {
        return *config / "autostart";
    }
    // Reached also when XDG_CONFIG_HOME is set but relative.
    if (const auto home = absolute_from_environment("HOME")) {
        return *home / ".config" / "autostart";
    }
    return {};
}

std::filesystem::path login_entry(const std::filesystem::path& start_folder) {
    return start_folder / "telmaris-monitor.desktop";
}

bool monitor_starts_at_login(const std::filesystem::path& start_folder,
                             const std::filesystem::path& program_folder) {
    // Joined to an empty folder, the entry's name would be a relative path, looked up in the
    // current directory.
    if (start_folder.empty()) {
        return false;
    }
    const text_file entry = read_text_file(login_entry(start_folder));
    return entry.outcome == read_outcome::ok && !is_switched_off(entry.text) &&
           starts_this_monitor(entry.text, program_folder);
}

bool set_monitor_start_at_login(const std::filesystem::path& start_folder,
                                const std::filesystem::path& program_folder, bool on) {
    if (start_folder.empty()) {
        return false;
    }
    const std::filesystem::path path = login_entry(start_folder);
    if (on) {
        std::error_code error;
        // A folder that already exists is not an error here.
        std::filesystem::create_directories(start_folder, error);
        return !error && replace_file_whole(path, entry_text(program_folder));
    }
    const text_file entry = read_text_file(path);
    if (entry.outcome == read_outcome::not_found) {
        return true;
    }
    // Only an entry that could be read is spared as another folder's; one that exists but cannot
    // be read goes on to deletion.
    if (entry.outcome == read_outcome::ok && !starts_this_monitor(entry.text, program_folder)) {
        return true;
    }
    return delete_file(path);
}

} // namespace telmaris::platform
