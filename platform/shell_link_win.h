#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <windows.h>

// After windows.h, whose definitions it needs.
#include <shlobj.h>

// The shell's shortcuts (`.lnk`) and the folders it keeps them in, through its COM objects.
namespace telmaris::platform {

/// What a shortcut starts, and where.
struct shell_link {
    std::filesystem::path target;
    std::filesystem::path working_folder;
    std::wstring description;
};

/// Writes the shortcut `link` whole: saved beside it, then renamed over it. True on success.
bool write_shell_link(const std::filesystem::path& link, const shell_link& what);

/// The program the shortcut `link` starts, as written in it; nothing when it cannot be read.
std::optional<std::filesystem::path> shell_link_target(const std::filesystem::path& link);

/// The user's folder the shell knows as `id` (FOLDERID_Startup, say); empty when it has none.
std::filesystem::path known_folder(const KNOWNFOLDERID& id);

/// Whether two paths name the same file as Windows compares names, without regard to case.
bool same_file_path(const std::filesystem::path& one, const std::filesystem::path& other);

} // namespace telmaris::platform
