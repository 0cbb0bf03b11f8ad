/*
 * Sorts pointers to the ledger's records by last path step once, so that a lookup costs one hash
 * search.
 */
#include "monitor/recorded_names.h"

#include "monitor/rotation.h"

namespace telmaris::monitor {

recorded_names::recorded_names(const taskstore::copy_ledger& ledger) {
    for (const taskstore::ledger_record& record : ledger) {
        const std::string_view step = last_step(record.path);
        if (step == "." || step == "..") {
            // A path such as "/b/docs/.." ends up at "/b", which its last step does not show, so
            // these are returned for each name.
            dotted_.push_back(&record);
        } else {
            by_step_[step].push_back(&record);
        }
    }
}

std::vector<const taskstore::ledger_record*> recorded_names::naming(std::string_view name) const {
    std::vector<const taskstore::ledger_record*> found = dotted_;
    if (const auto named = by_step_.find(name); named != by_step_.end()) {
        found.insert(found.end(), named->second.begin(), named->second.end());
    }
    return found;
}

} // namespace telmaris::monitor
