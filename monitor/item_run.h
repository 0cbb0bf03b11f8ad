#pragma once

#include "monitor/pending_job.h"
#include "platform/process.h"
#include "taskstore/calendar_date.h"
#include "taskstore/task_table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace telmaris::monitor {

/// Starts the run of item `index`: brings each destination's count down to its keep count,
/// then starts the copy job of destination 1 and, when it is set, of destination 2. Returns the
/// jobs that started; a destination whose job could not be started has none.
std::vector<pending_job> start_item_run(taskstore::task_table& table, int index,
                                        taskstore::calendar_date today,
                                        platform::job_starter& starter,
                                        platform::platform_profile profile);

/// Credits a job that ended with success to its item, when the item still has the job's source
/// and destination: the destination's count goes up and, unless it keeps every copy, its
/// oldest recorded copy is rotated out when the count is above its keep count and the new copy
/// is recorded in the ledger. `paths_in_use` are the copy paths still being written.
void credit_copy(taskstore::task_table& table, const pending_job& ended,
                 const std::vector<std::string>& paths_in_use, const std::filesystem::path& folder);

} // namespace telmaris::monitor
