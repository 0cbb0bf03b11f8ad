#pragma once

#include "taskstore/copy_ledger.h"

#include <optional>
#include <string>
#include <vector>

namespace telmaris::monitor {

/// Whether the copy at `path` may be deleted: it lies directly in `destination_folder` (where
/// every copy is made), is not that folder itself, is in none of `paths_in_use`, and no record
/// left in `ledger` still names it.
bool safe_to_delete(const std::string& path, const std::string& destination_folder,
                    const std::vector<std::string>& paths_in_use,
                    const taskstore::copy_ledger& ledger);

/// Drops the oldest record of `item` at `destination` from `ledger` and returns its copy path
/// when safe_to_delete allows; a record that fails the checks is dropped all the same. Nothing
/// when there is no such record (the ledger is then unchanged) or the copy must stay.
std::optional<std::string> rotate_copies(taskstore::copy_ledger& ledger, int item, int destination,
                                         const std::string& destination_folder,
                                         const std::vector<std::string>& paths_in_use);

/// Deletes a copy whole: an archive file, or a copy folder with everything in it.
void delete_copy(const std::string& path);

} // namespace telmaris::monitor
