/*
 * Gives both programs one meeting point: the same lock file name, joined to whichever folder they
 * work in.
 */
#include "taskstore/task_lock.h"

#include "taskstore/task_file_names.h"

namespace telmaris::taskstore {

task_files_lock lock_task_files(const std::filesystem::path& folder,
                                std::chrono::milliseconds wait) {
    return task_files_lock(platform::file_lock::acquire(folder / lock_file_name, wait));
}

} // namespace telmaris::taskstore
