#pragma once

#include "config/folder_options.h"
#include "taskstore/thinned_destinations.h"
#include "taskstore/thinning.h"

#include <optional>

namespace telmaris::config {

// The overload of a folder, not of an item's destination.
inline std::optional<taskstore::thinning_rule>
thinning_of_folder(const taskstore::options& options, std::string_view folder,
                   platform::platform_profile profile) {
    return taskstore::thinning_of(options, folder, profile);
}

/// The destination folders whose dated copies are thinned by age, as the window shows them: read
/// from options.ini, changed by the thinning dialog, written with the task's save; nothing for
/// a folder kept by count.
using thinned_folders = folder_options<std::optional<taskstore::thinning_rule>, thinning_of_folder,
                                       taskstore::set_thinning>;

} // namespace telmaris::config
