#pragma once

#include "platform/profile.h"
#include "taskstore/task_table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace telmaris::config {

/// A destination whose copy needs a program that is not there now: its archiver, or rclone for
/// an `rclone:` destination. Only a warning, as the drive it is on may be attached later.
struct missing_program {
    int item = 0;
    int destination = 0; ///< 1 or 2
    bool rclone = false; ///< rclone; else the archiver
    std::string program;
    bool operator==(const missing_program&) const = default;
};

/// Every set destination of every item whose archiver (as the runner cuts it from the archive
/// command) or rclone (as Config and the runner find it) is not a file: a path is looked at
/// itself, a bare name in `path_list` (PATH's text) and, on Windows, in the program folder.
std::vector<missing_program> find_missing_programs(const taskstore::task_table& table,
                                                   const std::filesystem::path& program_folder,
                                                   const std::string& path_list,
                                                   platform::platform_profile profile);

} // namespace telmaris::config
