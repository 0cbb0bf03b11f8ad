#pragma once

#include "platform/process.h"
#include "taskstore/calendar_date.h"
#include "taskstore/task_item.h"

#include <memory>
#include <vector>

namespace telmaris::config {

/// The editor names an archive ".rar" only when its command holds this, lower case.
inline constexpr const char* archive_token = "winrar";

/// Starts the copy of `item` to destination 1 and then to destination 2, skipping a
/// destination whose path is empty, and returns at once with the started jobs. Nothing of the
/// task is counted, recorded or written.
std::vector<std::unique_ptr<platform::job>> run_item_now(const taskstore::task_item& item,
                                                         taskstore::calendar_date today,
                                                         platform::platform_profile profile,
                                                         platform::job_starter& starter);

} // namespace telmaris::config
