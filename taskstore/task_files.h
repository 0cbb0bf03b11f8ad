#pragma once

#include "platform/file_ops.h"
#include "taskstore/task_table.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The three task files in the program folder: task.ini (items and destinations), settings.ini
// (the task's settings, each item's schedule and counters) and arc.ini (archive settings).
namespace telmaris::taskstore {

/// The runner's loader. Reads task.ini, settings.ini and arc.ini into `table`. In mode 2 it
/// parses each run date by character position, carrying an out-of-range day or month over;
/// otherwise run_date and run_time keep what they held. The first failure throws its kind from
/// task_file_error.h; what was read before it stays in `table`.
void load_task(const std::filesystem::path& folder, task_table& table);

/// The editor's loader: as load_task, except that it stops after a count of 0, keeps the dates
/// and times as the texts they are, and hands each item's source to `on_source` as it reads it.
void load_task_for_editor(const std::filesystem::path& folder, task_table& table,
                          const std::function<void(const std::string&)>& on_source);

/// Which task files could not be written; each of them was left as it was.
struct write_report {
    std::vector<std::string> failed_files;
    bool ok() const { return failed_files.empty(); }
};

/// The editor's save: writes task.ini, arc.ini and settings.ini in that order, all three whole
/// or none of them, so that they always describe the same items. With no items it deletes the
/// three files instead.
write_report save_task_files(const std::filesystem::path& folder, const task_table& table);

/// The runner's write-back of settings.ini, whole or not at all. Deferred, its new name reaches
/// the disk with the program folder's next flush_folder.
write_report write_settings(const std::filesystem::path& folder, const task_table& table,
                            platform::folder_flush flush = platform::folder_flush::at_once);
/// The same for a settings text already made by settings_file_text.
write_report write_settings_text(const std::filesystem::path& folder, const std::string& text,
                                 platform::folder_flush flush = platform::folder_flush::at_once);

/// The files' texts, as the writers write them.
std::string task_file_text(const task_table& table);
std::string settings_file_text(const task_table& table);
std::string arc_file_text(const task_table& table);

} // namespace telmaris::taskstore
