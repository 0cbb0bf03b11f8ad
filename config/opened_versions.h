#pragma once

#include <filesystem>
#include <string_view>

// The folders a version is opened from: one each, under the system's temporary folder, named
// by us so that only ours are ever removed.
namespace telmaris::config {

/// How the name of each such folder begins.
inline constexpr std::string_view opened_version_prefix = "telmaris-version-";

/// Removes `folder`, one of ours, and the file in it; a link is never followed, and a folder
/// of another name is left alone. False when anything was left (a file still open on Windows).
bool remove_opened_version(const std::filesystem::path& folder);

/// Removes every folder of ours in `temporary`, left by the versions opened before.
void remove_opened_versions(const std::filesystem::path& temporary);

} // namespace telmaris::config
