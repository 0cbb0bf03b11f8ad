#pragma once

#include "platform/command.h"
#include "taskstore/calendar_date.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telmaris::taskstore {

/// Where one destination's copy goes and the commands that make it, in the order they run.
struct copy_plan {
    std::string copy_path; ///< the copy's folder, or the archive file with its extension
    std::vector<platform::command> commands;
    bool operator==(const copy_plan&) const = default;
};

/// The copy of `item` to destination `d` (1 or 2) made `today`. The archive command gets ".rar"
/// when it holds `archive_token` (case-sensitive), else ".7z". Nothing when the destination path
/// is empty: that destination is not set.
std::optional<copy_plan> build_copy_commands(const task_item& item, int d,
                                             std::string_view archive_token, calendar_date today,
                                             platform::platform_profile profile);

} // namespace telmaris::taskstore
