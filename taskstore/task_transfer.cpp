#include "taskstore/task_transfer.h"

#include "taskstore/options_file.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_lock.h"

#include <system_error>

namespace telmaris::taskstore {

bool has_task(const std::filesystem::path& program_folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(program_folder / task_file_name, error);
}

bool copy_task(const std::filesystem::path& from, const std::filesystem::path& to) {
    const task_files_lock old_lock = lock_task_files(from);
    const task_files_lock new_lock = lock_task_files(to);
    if (!old_lock || !new_lock) {
        return false;
    }
    bool all = true;
    for (const char* name :
         {task_file_name, arc_file_name, settings_file_name, ledger_file_name, options_file_name}) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(from / name, error)) {
            continue;
        }
        // Never over a file of the new folder's own: copy_file fails when one is there, and
        // that one is kept.
        if (!std::filesystem::copy_file(from / name, to / name, std::filesystem::copy_options::none,
                                        error) &&
            error != std::errc::file_exists) {
            // Any other failure left at most a part of our own copy, which is not a task file.
            std::error_code ignored;
            std::filesystem::remove(to / name, ignored);
            all = false;
        }
    }
    return all;
}

} // namespace telmaris::taskstore
