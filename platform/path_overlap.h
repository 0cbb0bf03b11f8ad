#pragma once

#include <filesystem>

// How two paths stand to each other as the system resolves them.
namespace telmaris::platform {

/// How one path stands to another once both are resolved.
enum class path_relation {
    apart,  ///< neither lies in the other
    same,   ///< both name one entry
    inside, ///< the first lies inside the second
    around, ///< the second lies inside the first
};

/// `path` as the system resolves it: absolute, links followed as far as it exists, the tail that
/// does not exist yet taken as written, "." and ".." settled.
std::filesystem::path resolved_path(const std::filesystem::path& path);

/// Whether two names of one folder name the same entry: exactly on posix, whatever the case of
/// the letters on Windows.
bool same_entry_name(const std::filesystem::path& a, const std::filesystem::path& b);

/// How `a` stands to `b`, compared name by name as resolved paths; a trailing separator counts
/// for nothing, and "x/doc" is apart from "x/docs". An empty path is apart from every path.
path_relation relation_of(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace telmaris::platform
