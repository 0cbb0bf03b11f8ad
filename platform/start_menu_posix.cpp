#include "platform/desktop_entry.h"
#include "platform/file_ops.h"
#include "platform/start_menu.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

namespace telmaris::platform {
namespace {

struct launcher {
    const char* entry;
    const char* program;
};
constexpr launcher launchers[] = {{"telmaris-config.desktop", "Config"},
                                  {"telmaris-monitor.desktop", "Monitor"}};

bool same_folder(const std::filesystem::path& one, const std::filesystem::path& other) {
    std::error_code error;
    // Spelt with a separator at the end or without, a folder is the same.
    return (one / "").lexically_normal() == (other / "").lexically_normal() ||
           std::filesystem::equivalent(one, other, error);
}

// The entry with the Exec key of its [Desktop Entry] group starting `program`; nothing when the
// group has no Exec line.
std::optional<std::string> with_exec(const std::string& entry,
                                     const std::filesystem::path& program) {
    std::istringstream lines(entry);
    std::string result;
    std::string line;
    bool in_entry_group = false;
    bool replaced = false;
    while (std::getline(lines, line)) {
        if (line.starts_with('[')) {
            in_entry_group = line.starts_with("[Desktop Entry]");
        } else if (in_entry_group && !replaced && line.starts_with("Exec") &&
                   line.find_first_not_of(' ', 4) != std::string::npos &&
                   line[line.find_first_not_of(' ', 4)] == '=') {
            line = "Exec=" + desktop_exec_value(path_text(program));
            replaced = true;
        }
        result += line + '\n';
    }
    return replaced ? std::optional(result) : std::nullopt;
}

} // namespace

// The install step writes the desktop's launchers (scripts/install_launchers.sh): a program
// started from its folder adds none of its own.
void add_start_menu_once(const std::filesystem::path&) {}

std::filesystem::path start_menu_folder() {
    // An XDG base directory is taken from the environment only when it is an absolute path.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return std::filesystem::path(data) / "applications";
    }
    const char* home = std::getenv("HOME");
    return home == nullptr || home[0] != '/'
               ? std::filesystem::path()
               : std::filesystem::path(home) / ".local/share/applications";
}

std::optional<std::filesystem::path>
start_menu_elsewhere(const std::filesystem::path& menu_folder,
                     const std::filesystem::path& program_folder) {
    if (menu_folder.empty()) {
        return std::nullopt;
    }
    const text_file entry = read_text_file(menu_folder / launchers[0].entry);
    if (entry.outcome != read_outcome::ok) {
        return std::nullopt;
    }
    const std::optional<std::string> exec = desktop_entry_value(entry.text, "Exec");
    const std::optional<std::string> program = exec ? desktop_exec_program(*exec) : std::nullopt;
    if (!program || !to_path(*program).is_absolute()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = to_path(*program).parent_path();
    if (same_folder(folder, program_folder)) {
        return std::nullopt;
    }
    return folder;
}

bool point_start_menu_at(const std::filesystem::path& menu_folder,
                         const std::filesystem::path& program_folder) {
    bool all = true;
    for (const launcher& each : launchers) {
        const text_file entry = read_text_file(menu_folder / each.entry);
        if (entry.outcome == read_outcome::not_found) {
            continue;
        }
        const std::optional<std::string> pointed =
            entry.outcome == read_outcome::ok ? with_exec(entry.text, program_folder / each.program)
                                              : std::nullopt;
        all = pointed && replace_file_whole(menu_folder / each.entry, *pointed) && all;
    }
    return all;
}

} // namespace telmaris::platform
