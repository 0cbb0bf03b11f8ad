#pragma once

namespace telmaris::taskstore {

inline constexpr const char* task_file_name = "task.ini";
inline constexpr const char* settings_file_name = "settings.ini";
inline constexpr const char* arc_file_name = "arc.ini";
inline constexpr const char* ledger_file_name = "past_copys.ini";
inline constexpr const char* new_ledger_file_name = "new_past_copys.ini";
/// Held by either program around every read-modify-write of the files above.
inline constexpr const char* lock_file_name = "task.lock";

} // namespace telmaris::taskstore
