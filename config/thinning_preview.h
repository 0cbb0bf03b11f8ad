#pragma once

#include "platform/profile.h"
#include "taskstore/calendar_date.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_item.h"
#include "taskstore/thinning.h"

#include <optional>
#include <string>
#include <vector>

// Which copies a thinning rule keeps, told before it is saved: the destination's recorded copies
// judged by the rule Monitor thins them by.
namespace telmaris::config {

struct recorded_copy {
    std::string name;
    std::optional<taskstore::calendar_date> day; ///< the day its name carries
    bool operator==(const recorded_copy&) const = default;
};

/// The copies `ledger` records of destination `d` of `item`, oldest first: those lying directly
/// in its folder under one of its copy names.
std::vector<recorded_copy> recorded_copies(const taskstore::copy_ledger& ledger,
                                           const taskstore::task_item& item, int d,
                                           platform::platform_profile profile);

/// What the rule does to one copy, as the preview tells it: "останется: день / неделя" with the
/// buckets that keep it, "будет удалена", or "останется" for one the rule never judges.
std::string fate_text(const taskstore::copy_fate& fate);

/// The fate of each copy in their order, as thin_copies judges them by their days.
std::vector<taskstore::copy_fate> fates_of(const std::vector<recorded_copy>& copies,
                                           const taskstore::thinning_rule& rule);

/// One line a copy, in their order: "<name> — останется: день / неделя" with the buckets that
/// keep it, "<name> — будет удалена", or "<name> — останется" for one the rule never judges.
std::vector<std::string> thinning_preview(const std::vector<recorded_copy>& copies,
                                          const taskstore::thinning_rule& rule);

} // namespace telmaris::config
