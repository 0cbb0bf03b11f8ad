/*
 * Keeps the options as last read apart from the boxes changed since, so a folder's answer is its
 * pending change when there is one and the saved option otherwise. Loading, or a save that
 * succeeds, renews the saved side and empties the pending one. A save that fails leaves both as
 * they were and can be tried again.
 */
#include "config/linked_folders.h"

#include "taskstore/linked_destinations.h"
#include "taskstore/task_lock.h"

#include <algorithm>
#include <utility>

namespace telmaris::config {

linked_folders::linked_folders(std::filesystem::path program_folder,
                               platform::platform_profile profile)
    : program_folder_(std::move(program_folder)), profile_(profile) {}

void linked_folders::load() {
    saved_ = taskstore::read_options(program_folder_).found;
    changes_.clear();
}

bool linked_folders::links(const std::string& folder) const {
    const auto change = std::find_if(changes_.begin(), changes_.end(), [&](const auto& each) {
        return taskstore::same_folder(each.first, folder, profile_);
    });
    return change != changes_.end() ? change->second
                                    : taskstore::links_unchanged(saved_, folder, profile_);
}

void linked_folders::set(const std::string& folder, bool linked) {
    // Removed by same_folder and not by key: the map compares plain text, so two spellings of one
    // folder could otherwise stay side by side with opposite answers.
    std::erase_if(changes_, [&](const auto& each) {
        return taskstore::same_folder(each.first, folder, profile_);
    });
    // A box put back to its saved state leaves no entry, and changed() is false again.
    if (linked != taskstore::links_unchanged(saved_, folder, profile_)) {
        changes_.emplace(folder, linked);
    }
}

bool linked_folders::save() {
    if (changes_.empty()) {
        return true;
    }
    // Under the lock, so that no other writer's line is lost between the read and the write.
    const taskstore::task_files_lock lock = taskstore::lock_task_files(program_folder_);
    const taskstore::options_read read = taskstore::read_options(program_folder_);
    if (!lock || read.unreadable) {
        return false;
    }
    taskstore::options now = read.found;
    for (const auto& [folder, linked] : changes_) {
        taskstore::set_links_unchanged(now, folder, linked, profile_);
    }
    if (!taskstore::write_options(program_folder_, now)) {
        return false;
    }
    saved_ = std::move(now);
    changes_.clear();
    return true;
}

} // namespace telmaris::config
