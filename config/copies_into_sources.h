#pragma once

#include "platform/profile.h"
#include "taskstore/calendar_date.h"
#include "taskstore/task_table.h"

#include <string>
#include <vector>

namespace telmaris::config {

/// A destination whose copy would be its item's source, lie in it or hold it: swapped in, the
/// copy would replace the source.
struct copy_into_source {
    int item = 0;
    int destination = 0; ///< 1 or 2
    std::string copy_path;
    /// How the copy meets the source: "same", "inside" it or "around" it.
    std::string way;
    bool operator==(const copy_into_source&) const = default;
};

/// Every set destination of every item whose copy made `today`, compared with the source as the
/// system resolves both, overlaps it (jobs::copy_overlap_refusal).
std::vector<copy_into_source> find_copies_into_sources(const taskstore::task_table& table,
                                                       taskstore::calendar_date today,
                                                       platform::platform_profile profile);

} // namespace telmaris::config
