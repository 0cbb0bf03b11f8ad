#pragma once

#include "jobs/copy_job.h"
#include "taskstore/calendar_date.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string_view>

namespace telmaris::taskstore {

/// The copy job of `item` to destination `d` (1 or 2) made `today`, under the id `job_id`: where
/// the copy goes, its final name and the command that fills its staging folder. The archive
/// gets the ending `archive_token` gives its command (jobs::archive_ending).
/// Nothing when the destination path is empty: that destination is not set. Who started the
/// job and for which item is left to the caller.
std::optional<jobs::copy_job> build_copy_commands(const task_item& item, int d,
                                                  std::string_view archive_token,
                                                  calendar_date today,
                                                  platform::platform_profile profile,
                                                  std::string_view job_id);

} // namespace telmaris::taskstore
