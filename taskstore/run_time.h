#pragma once

#include <string_view>

namespace telmaris::taskstore {

/// Whether `text` is a run time a clock can show: hh:mm, hours 00 to 23, minutes 00 to 59, with
/// the leading zeros the clock's minute text has (09:05, never 9:05).
bool is_run_time(std::string_view text);

} // namespace telmaris::taskstore
