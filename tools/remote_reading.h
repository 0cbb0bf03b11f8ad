#pragma once

#include "tools/rclone_steps.h"

#include <string>
#include <string_view>
#include <vector>

// What is read back from a remote destination: its entries and a copy's tree as rclone lists
// them, a copy or one entry of it fetched to this machine, a copy compared with its source.
// Formed apart from running them, as the copy's own steps are.
namespace telmaris::tools {

/// rclone's exit status for a folder that is not there: a destination no copy was made in yet.
inline constexpr int remote_folder_missing = 3;

/// The entries directly in `target` as a JSON list: name, size, time, folder or not.
rclone_args entries_args(std::string_view target);
/// Every entry below `target` as a JSON list, their paths relative to it.
rclone_args tree_args(std::string_view target);
/// The remote entry `from`, a file or a folder, made as the local `to`.
rclone_args fetch_args(std::string_view from, std::string_view to);
/// The remote folder `from` made as the local folder `to`, its empty folders with it.
rclone_args fetch_folder_args(std::string_view from, std::string_view to);
/// Every file of the local `source` compared with `target` by size, and by hash where the
/// remote has them, each file's verdict written on the output, one per line.
rclone_args compare_args(std::string_view source, std::string_view target);

struct remote_difference {
    std::string path; ///< relative to the compared roots, '/' between steps
    std::string why;  ///< "missing in the copy", "only in the copy", "content"
};

/// The files `compare_args` found missing or differing, by their paths; a file it could not
/// read is no difference: the comparison failed.
std::vector<remote_difference> compared_differences(std::string_view output);

} // namespace telmaris::tools
