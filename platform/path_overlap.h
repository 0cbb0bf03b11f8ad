#pragma once

#include "platform/copy_job.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A copy must never land on, in or around its own source: its swap would replace the source
// and its deletion would take it.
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

/// Why `job` must not be made: its copy, the final name in its destination folder, would be its
/// source, lie in it or hold it. Nothing when the two are apart.
std::optional<std::string> copy_overlap_refusal(const copy_job& job);

} // namespace telmaris::platform
