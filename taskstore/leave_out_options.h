#pragma once

#include "jobs/copy_job.h"
#include "platform/profile.h"
#include "taskstore/options_file.h"

#include <string>
#include <string_view>
#include <vector>

// An item's rules of what its copies leave out, kept in options.ini by the item's source so that
// the task files' formats stay as they are: `leave_out=<source>|<rule>` a line (the source ends
// at the last '|'), and `skip_caches=<source>` for an item whose cache folders are left out.
namespace telmaris::taskstore {

inline constexpr const char* leave_out_key = "leave_out";
inline constexpr const char* skip_caches_key = "skip_caches";

/// What one item's copies leave out.
struct item_leave_out {
    std::vector<std::string> rules; ///< one pattern a line, as written
    bool skip_caches = false;
    bool operator==(const item_leave_out&) const = default;
};

/// The lines of `source`, its rules in their order; a source is compared as a path.
item_leave_out leave_out_of(const options& options, std::string_view source,
                            platform::platform_profile profile);

/// The lines of `source` replaced by `wanted`, in the place of its first line; every other line
/// kept as it is written. Nothing left out removes the source's lines.
void set_leave_out(options& options, std::string_view source, const item_leave_out& wanted,
                   platform::platform_profile profile);

/// `job` told what its item's copies leave out, by its source.
void give_leave_out(jobs::copy_job& job, const options& options,
                    platform::platform_profile profile);

} // namespace telmaris::taskstore
