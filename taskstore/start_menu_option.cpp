/*
 * Remembers one declined folder in options.ini; a later refusal replaces it, and the check
 * compares the path text exactly.
 */
#include "taskstore/start_menu_option.h"

#include "taskstore/options_file.h"
#include "taskstore/task_lock.h"

namespace telmaris::taskstore {

bool start_menu_declined(const std::filesystem::path& program_folder,
                         const std::string& old_folder) {
    return read_options(program_folder).found.value(start_menu_declined_key) == old_folder;
}

bool decline_start_menu(const std::filesystem::path& program_folder,
                        const std::string& old_folder) {
    // Taken before the read and held through the write, so that no other holder's change falls
    // between them and is lost.
    const task_files_lock lock = lock_task_files(program_folder);
    options_read read = read_options(program_folder);
    if (!lock || read.unreadable) {
        return false;
    }
    read.found.set(start_menu_declined_key, old_folder);
    return write_options(program_folder, read.found);
}

} // namespace telmaris::taskstore
