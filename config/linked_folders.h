#pragma once

#include "config/folder_options.h"
#include "taskstore/linked_destinations.h"

namespace telmaris::config {

/// The destination folders whose dated copies share their unchanged files, as the window shows
/// them: read from options.ini, changed by the boxes, written with the task's save.
using linked_folders =
    folder_options<bool, taskstore::links_unchanged, taskstore::set_links_unchanged>;

} // namespace telmaris::config
