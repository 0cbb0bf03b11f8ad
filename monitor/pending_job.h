#pragma once

#include "platform/process.h"

#include <memory>
#include <string>

namespace telmaris::monitor {

/// The copy job of one destination of one item run, watched until it ends. It carries the
/// item's source and destination folder as they were at the start, so that its outcome is
/// never credited to an item that has changed since.
struct pending_job {
    int item_index = 0;
    int destination_number = 0; ///< 1 or 2
    std::string source;
    std::string destination;
    std::string copy_path;
    std::unique_ptr<platform::job> job;
};

} // namespace telmaris::monitor
