#pragma once

#include "platform/profile.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An item run "один раз" (or with a code never chosen, which runs as it) runs once: a copy job of
// it that ended, kept or failed, at or after its run date and time is that run, and it is not due
// again until its date or time is moved past it.
namespace telmaris::taskstore {

/// Whether `item` is run "один раз": its schedule has no period.
bool runs_once_only(const task_item& item);

/// When the run of an item run "один раз" ended (yyyy-mm-dd hh:mm:ss, the last of its destinations'
/// copy jobs at or after its run date and time, a stopped one not counted, found as last_copy_of
/// finds them); nothing when it has not run since, has a period, or can never be due.
std::optional<std::string> once_run_time(const std::vector<journal_record>& records,
                                         const task_item& item, std::string_view archive_token,
                                         platform::platform_profile profile);

} // namespace telmaris::taskstore
