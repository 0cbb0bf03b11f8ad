#pragma once

#include "platform/profile.h"
#include "taskstore/options_file.h"

#include <filesystem>
#include <map>
#include <string>

namespace telmaris::config {

/// The destination folders whose dated copies share their unchanged files, as the window shows
/// them: read from options.ini, changed by the boxes, written with the task's save.
class linked_folders {
public:
    linked_folders(std::filesystem::path program_folder, platform::platform_profile profile);

    /// Reads options.ini; changes not saved are dropped.
    void load();
    /// Whether copies into `folder` link, with the changes not yet saved.
    bool links(const std::string& folder) const;
    void set(const std::string& folder, bool linked);
    /// Whether a box was changed since the last load or save.
    bool changed() const { return !changes_.empty(); }
    /// Writes the changes into options.ini as it is now, its other lines kept; false when it
    /// could not be read or written, the changes then kept for the next save.
    bool save();

private:
    std::filesystem::path program_folder_;
    platform::platform_profile profile_;
    taskstore::options saved_;
    std::map<std::string, bool> changes_;
};

} // namespace telmaris::config
