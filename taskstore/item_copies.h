#pragma once

#include "platform/process.h"
#include "taskstore/calendar_date.h"
#include "taskstore/task_item.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace telmaris::taskstore {

/// The copy job of one set destination of an item.
struct started_copy {
    int destination = 0; ///< 1 or 2
    std::string copy_path;
    std::unique_ptr<platform::job> job; ///< null when the job could not be started
};

/// Starts the copy of `item` to destination 1, then to destination 2, skipping a destination that
/// is not set, and returns at once. A destination whose job cannot be started is returned without
/// a job, and the next one is still started. Nothing of the task is counted or written.
std::vector<started_copy> start_item_copies(const task_item& item, std::string_view archive_token,
                                            calendar_date today, platform::platform_profile profile,
                                            platform::job_starter& starter);

} // namespace telmaris::taskstore
