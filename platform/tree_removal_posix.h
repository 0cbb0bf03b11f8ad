#pragma once

// Removing a tree under an opened folder without ever following a symbolic link (posix only).
namespace telmaris::platform {

/// Removes the entry `name` directly in the open folder `folder_fd`, a folder with everything
/// in it; a link is removed as a link. True when nothing of that name is left.
bool remove_entry_at(int folder_fd, const char* name);

} // namespace telmaris::platform
