#pragma once

#include "jobs/job_starter.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/run_journal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telmaris::monitor {

/// A copy to delete: one name directly in its destination folder.
struct old_copy {
    std::string folder;
    std::string name;
    bool operator==(const old_copy&) const = default;
};

/// The copy at `path` when it may be deleted: an absolute path of no control byte and no "." or
/// ".." segment, lying directly in `destination_folder` (where every copy is made), not that
/// folder itself, in none of `paths_in_use`, and named by no record of `ledger`. At a remote
/// destination: that destination's text, then one plain name that is not a staging name of ours.
std::optional<old_copy> deletable_copy(const std::string& path,
                                       const std::string& destination_folder,
                                       const std::vector<std::string>& paths_in_use,
                                       const taskstore::copy_ledger& ledger);

/// Whether two copy paths name the same place ("D:/Backup/" and "D:/Backup" do).
bool same_copy_path(const std::string& a, const std::string& b);

/// Whether the path `text` can name a place called `name` once normalised: its last step is
/// `name`, or "." or "..". Cheap, so that only such paths need normalising.
bool may_name(std::string_view text, std::string_view name);

/// Takes the oldest record of `item` at `destination` out of `ledger` and returns its copy when
/// deletable_copy allows; a record that fails the checks is taken out all the same. Nothing when
/// there is no such record (the ledger is then unchanged) or the copy must stay.
std::optional<old_copy> rotate_copies(taskstore::copy_ledger& ledger, int item, int destination,
                                      const std::string& destination_folder,
                                      const std::vector<std::string>& paths_in_use);

/// Renames a copy at once, under its opened destination folder and without following a link, to
/// a name that says it is being deleted, and has `starter` delete it whole in the background.
/// False when it cannot be renamed; it is then left as it is, and the caller journals `told` only
/// after a true. A copy at a remote is set aside and purged by its runner, each a step over the
/// network, and the runner journals `told` once it is gone (nothing for an empty source).
bool delete_copy(const old_copy& copy, jobs::job_starter& starter,
                 const taskstore::journal_entry& told = {});

} // namespace telmaris::monitor
