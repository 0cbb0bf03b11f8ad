#pragma once

#include "taskstore/copy_ledger.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace telmaris::monitor {

/// The ledger's records by the last step of their paths, so that the records that may name a
/// copy are found without looking at the others. Holds views into `ledger`, which must outlive it
/// unchanged.
class recorded_names {
public:
    explicit recorded_names(const taskstore::copy_ledger& ledger);

    /// The records that may name a place called `name` once normalised (see may_name).
    std::vector<const taskstore::ledger_record*> naming(std::string_view name) const;

private:
    std::unordered_map<std::string_view, std::vector<const taskstore::ledger_record*>> by_step_;
    /// Records whose last step is "." or "..": any name may be theirs.
    std::vector<const taskstore::ledger_record*> dotted_;
};

} // namespace telmaris::monitor
