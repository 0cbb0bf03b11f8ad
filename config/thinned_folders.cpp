/*
 * Keeps thinning rules per destination folder in two layers: what options.ini held when last
 * loaded or saved, and the edits made since. Lookups try the edits first, and saving merges only
 * the edits into a fresh read of the file. Folders are matched by same_folder under the task's
 * profile, not by comparing strings.
 */
#include "config/thinned_folders.h"

#include "taskstore/linked_destinations.h"
#include "taskstore/task_lock.h"
#include "taskstore/thinned_destinations.h"

#include <algorithm>
#include <utility>

namespace telmaris::config {

thinned_folders::thinned_folders(std::filesystem::path program_folder,
                                 platform::platform_profile profile)
    : program_folder_(std::move(program_folder)), profile_(profile) {}

void thinned_folders::load() {
    saved_ = taskstore::read_options(program_folder_).found;
    changes_.clear();
}

std::optional<taskstore::thinning_rule> thinned_folders::rule(const std::string& folder) const {
    const auto change = std::find_if(changes_.begin(), changes_.end(), [&](const auto& each) {
        return taskstore::same_folder(each.first, folder, profile_);
    });
    // An edit that holds no rule still counts as the answer: thinning was switched off, so the
    // saved rule must not show through.
    return change != changes_.end() ? change->second
                                    : taskstore::thinning_of(saved_, folder, profile_);
}

void thinned_folders::set(const std::string& folder,
                          const std::optional<taskstore::thinning_rule>& rule) {
    std::erase_if(changes_, [&](const auto& each) {
        return taskstore::same_folder(each.first, folder, profile_);
    });
    // Setting a folder back to its saved rule leaves no edit, so save() has nothing to write for
    // it.
    if (rule != taskstore::thinning_of(saved_, folder, profile_)) {
        changes_.emplace(folder, rule);
    }
}

bool thinned_folders::save() {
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
    for (const auto& [folder, rule] : changes_) {
        taskstore::set_thinning(now, folder, rule, profile_);
    }
    if (!taskstore::write_options(program_folder_, now)) {
        return false;
    }
    // Reached only after a successful write; the failure returns above keep the edits for another
    // try.
    saved_ = std::move(now);
    changes_.clear();
    return true;
}

} // namespace telmaris::config
