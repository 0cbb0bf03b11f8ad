#pragma once

#include "platform/profile.h"
#include "taskstore/options_file.h"
#include "taskstore/thinning.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace telmaris::config {

/// The destination folders whose dated copies are thinned by age, as the window shows them: read
/// from options.ini, changed by the thinning dialog, written with the task's save.
class thinned_folders {
public:
    thinned_folders(std::filesystem::path program_folder, platform::platform_profile profile);

    /// Reads options.ini; changes not saved are dropped.
    void load();
    /// How copies into `folder` are thinned, with the changes not yet saved; nothing: by count.
    std::optional<taskstore::thinning_rule> rule(const std::string& folder) const;
    void set(const std::string& folder, const std::optional<taskstore::thinning_rule>& rule);
    /// Whether a rule was changed since the last load or save.
    bool changed() const { return !changes_.empty(); }
    /// Writes the changes into options.ini as it is now, its other lines kept; false when it
    /// could not be read or written, the changes then kept for the next save.
    bool save();

private:
    std::filesystem::path program_folder_;
    platform::platform_profile profile_;
    taskstore::options saved_;
    std::map<std::string, std::optional<taskstore::thinning_rule>> changes_;
};

} // namespace telmaris::config
