#pragma once

#include <string_view>

// What the runner needs of a scheduled item's date and time to ever find it due.
namespace telmaris::config {

/// hh:mm with hours 00 to 23 and minutes 00 to 59: the runner compares the text to its clock's.
bool is_run_time(std::string_view text);

/// dd.mm.yyyy naming a day that exists: the runner would carry 31.02 over into March.
bool is_real_date(std::string_view text);

} // namespace telmaris::config
