#pragma once

#include "platform/profile.h"
#include "taskstore/linked_destinations.h"
#include "taskstore/options_file.h"
#include "taskstore/task_lock.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace telmaris::config {

/// A setting options.ini keeps per destination folder, as the window shows it: read from the
/// file, changed by the window, written with the task's save, the file's other lines kept.
/// `Read` and `Write` are the task store's reading and setting of that folder's lines.
template <typename Value, auto Read, auto Write> class folder_options {
public:
    folder_options(std::filesystem::path program_folder, platform::platform_profile profile)
        : program_folder_(std::move(program_folder)), profile_(profile) {}

    /// Reads options.ini; changes not saved are dropped.
    void load() {
        saved_ = taskstore::read_options(program_folder_).found;
        changes_.clear();
    }

    /// The setting of `folder`, with the changes not yet saved.
    Value value(const std::string& folder) const {
        const auto change = std::find_if(changes_.begin(), changes_.end(), [&](const auto& each) {
            return taskstore::same_folder(each.first, folder, profile_);
        });
        return change != changes_.end() ? change->second : Read(saved_, folder, profile_);
    }

    void set(const std::string& folder, const Value& value) {
        std::erase_if(changes_, [&](const auto& each) {
            return taskstore::same_folder(each.first, folder, profile_);
        });
        if (value != Read(saved_, folder, profile_)) {
            changes_.emplace(folder, value);
        }
    }

    /// Whether a setting was changed since the last load or save.
    bool changed() const { return !changes_.empty(); }

    /// Writes the changes into options.ini as it is now, its other lines kept; false when it
    /// could not be read or written, the changes then kept for the next save.
    bool save() {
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
        for (const auto& [folder, value] : changes_) {
            Write(now, folder, value, profile_);
        }
        if (!taskstore::write_options(program_folder_, now)) {
            return false;
        }
        saved_ = std::move(now);
        changes_.clear();
        return true;
    }

private:
    std::filesystem::path program_folder_;
    platform::platform_profile profile_;
    taskstore::options saved_;
    std::map<std::string, Value> changes_;
};

} // namespace telmaris::config
