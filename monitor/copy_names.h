#pragma once

#include "monitor/rotation.h"
#include "platform/profile.h"
#include "taskstore/copy_names.h"
#include "taskstore/task_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names a copy of an item can have, so that a path read back from a file of the jobs folder
// can be held to them before anything is credited or deleted for it.
namespace telmaris::monitor {

using taskstore::is_copy_name;

/// Why the copy at `path` is no copy of `item` at destination `d`: not the destination folder,
/// one separator and a plain name, as a job writes its copy path, or not of its copy name.
/// Nothing when it is one.
std::optional<std::string> not_a_copy_of(const taskstore::task_item& item, int d,
                                         const std::string& path,
                                         platform::platform_profile profile);

/// Whether `copy` is, by the rules above, a copy of some item of `table`.
bool is_copy_in(const taskstore::task_table& table, const old_copy& copy,
                platform::platform_profile profile);

/// Why `copy`, named by a file of the jobs folder that anybody who may write there can plant,
/// must not be deleted: it is no copy of an item of `table`, or `ledger` still records it or one
/// of `paths_in_use` is being written there (deletable_copy). Nothing when it may go.
std::optional<std::string> kept_from_deletion(const taskstore::task_table& table,
                                              const old_copy& copy,
                                              const taskstore::copy_ledger& ledger,
                                              const std::vector<std::string>& paths_in_use,
                                              platform::platform_profile profile);

} // namespace telmaris::monitor
