#pragma once

#include <filesystem>

// Moving one entry to another folder of the same file system without ever replacing anything.
namespace telmaris::platform {

/// Renames the entry at `from` to `to`, a link as a link; fails when anything is called `to`
/// already, so that a name that appeared meanwhile is never overwritten.
bool move_entry_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace telmaris::platform
