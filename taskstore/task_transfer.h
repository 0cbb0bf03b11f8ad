#pragma once

#include <filesystem>

// A task brought from an older program folder (one moved, or a version unzipped beside it) into
// a new one that has none: its files copied, the old folder left as it was.
namespace telmaris::taskstore {

/// Whether `program_folder` holds a task: its task.ini is there.
bool has_task(const std::filesystem::path& program_folder);

/// Copies the task's files (task.ini, arc.ini, settings.ini, past_copys.ini, options.ini) that
/// `from` has and `to` has not, each under both folders' locks; a file already in `to` is never
/// written and is kept as it is. The paths in the task are the user's own and are copied as they
/// stand. True when every file that was to be copied was.
bool copy_task(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace telmaris::taskstore
