#pragma once

#include "platform/profile.h"
#include "taskstore/options_file.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_item.h"
#include "taskstore/thinning.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The destination folders whose dated copies are thinned by age instead of kept by count: one
// `thin=<folder>|<days>,<weeks>,<months>,<years>` line of options.ini each.
namespace telmaris::taskstore {

inline constexpr const char* thin_key = "thin";

/// A `thin` line's value read: nothing when it is not a folder, '|' and four counts of 0 to 9999.
struct thinned_folder {
    std::string folder;
    thinning_rule rule;
};
std::optional<thinned_folder> read_thin_value(std::string_view value);
std::string thin_value(std::string_view folder, const thinning_rule& rule);

/// The rule of the last readable `thin` line for `folder` (compared as same_folder compares it).
std::optional<thinning_rule> thinning_of(const options& options, std::string_view folder,
                                         platform::platform_profile profile);

/// The rule that thins the copies of destination `d` of `item`: only dated copies are thinned.
std::optional<thinning_rule> thinning_of(const options& options, const task_item& item, int d,
                                         platform::platform_profile profile);

/// `folder` thinned by `rule`, or no longer thinned, the other lines kept as they are.
void set_thinning(options& options, std::string_view folder,
                  const std::optional<thinning_rule>& rule, platform::platform_profile profile);

/// One option-line-ignored entry per `thin` line that cannot be read; such a line is ignored.
std::vector<journal_entry> damaged_thinning_entries(const options& options);

} // namespace telmaris::taskstore
