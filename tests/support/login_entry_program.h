/*
 * Finds which program a login entry starts, so that a test can compare it with the path monitor_in
 * builds. On Windows the entry is a shell link whose target is read; elsewhere it is a desktop
 * entry, whose Exec value is parsed for its program.
 */
#pragma once

// The program the desktop's login entry starts, read as the desktop reads it, on this system.
#include "platform/file_ops.h"

#include <filesystem>
#include <optional>

#ifdef _WIN32
#include "platform/shell_link_win.h"

namespace telmaris::test {

inline std::optional<std::filesystem::path>
login_entry_program(const std::filesystem::path& entry) {
    return platform::shell_link_target(entry);
}

inline std::filesystem::path monitor_in(const std::filesystem::path& program_folder) {
    return program_folder / L"Monitor.exe";
}

} // namespace telmaris::test
#else
#include "platform/desktop_entry.h"
#include "tests/support/files.h"

namespace telmaris::test {

inline std::optional<std::filesystem::path>
login_entry_program(const std::filesystem::path& entry) {
    const std::optional<std::string> exec = platform::desktop_entry_value(file_text(entry), "Exec");
    // An entry without Exec, or an Exec without a program, ends as no path.
    const std::optional<std::string> program =
        exec ? platform::desktop_exec_program(*exec) : std::nullopt;
    return program ? std::optional(platform::to_path(*program)) : std::nullopt;
}

inline std::filesystem::path monitor_in(const std::filesystem::path& program_folder) {
    return program_folder / "Monitor";
}

} // namespace telmaris::test
#endif
