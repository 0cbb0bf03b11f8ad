#include "taskstore/task_lock.h"

#include "taskstore/task_file_names.h"

namespace telmaris::taskstore {

// Long enough to outwait any holder, who only reads and writes a few small files.
constexpr std::chrono::milliseconds lock_wait{10000};

task_files_lock lock_task_files(const std::filesystem::path& folder) {
    return task_files_lock(platform::file_lock::acquire(folder / lock_file_name, lock_wait));
}

} // namespace telmaris::taskstore
