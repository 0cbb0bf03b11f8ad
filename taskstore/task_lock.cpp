#include "taskstore/task_lock.h"

#include "taskstore/task_file_names.h"

namespace telmaris::taskstore {

// Long enough to outwait any holder, who only reads and writes a few small files.
constexpr std::chrono::milliseconds lock_wait{10000};

std::unique_ptr<platform::file_lock> lock_task_files(const std::filesystem::path& folder) {
    return platform::file_lock::acquire(folder / lock_file_name, lock_wait);
}

} // namespace telmaris::taskstore
