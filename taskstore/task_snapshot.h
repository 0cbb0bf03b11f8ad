#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace telmaris::taskstore {

/// The three task files and options.ini as they stand on the disk, to tell whether another
/// program has written them since (Config may save options.ini alone); a file that cannot be
/// read is nothing.
struct task_snapshot {
    std::optional<std::string> task;
    std::optional<std::string> settings;
    std::optional<std::string> arc;
    std::optional<std::string> options;
    bool operator==(const task_snapshot&) const = default;
};

task_snapshot take_snapshot(const std::filesystem::path& folder);

} // namespace telmaris::taskstore
