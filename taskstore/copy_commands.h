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

/// What fills a restore's staging folder `staging` (its whole path on `profile`) with the copy's
/// `entry`, a folder when `folder`, under `name`: cp run inside it on posix, xcopy on Windows.
jobs::command restore_copy_command(std::string_view entry, bool folder, std::string_view staging,
                                   std::string_view name, platform::platform_profile profile);

/// 7-Zip's `seven_zip` extracting `archive` into the folder `into`: whole, or only the path
/// `inside` it when that is not empty.
jobs::command extract_command(std::string_view seven_zip, std::string_view archive,
                              std::string_view inside, std::string_view into,
                              platform::platform_profile profile);

/// 7-Zip's `seven_zip` testing `archive`: its exit status says whether it is whole.
jobs::command archive_test_command(std::string_view seven_zip, std::string_view archive,
                                   platform::platform_profile profile);

} // namespace telmaris::taskstore
