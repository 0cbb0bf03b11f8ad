#pragma once

#include "jobs/copy_job.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/options_file.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_item.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace telmaris::taskstore {

/// The copy a new copy `job` of item `index` links its unchanged files to: the newest one
/// `ledger` records for that item and destination that is one of its copy names directly in the
/// destination folder (link_source_name) and still a folder there, not a link to one. Nothing
/// when there is none: the copy is then made whole.
std::optional<std::string> previous_copy(const jobs::copy_job& job, int index,
                                         const copy_ledger& ledger);

/// The same for a destination that keeps every copy, whose copies the ledger never records: the
/// newest copy the journal `records` tells was kept for the job's source and destination, held
/// to the same rules. A folder of that name made by hand or left half made is in no such line.
std::optional<std::string> previous_kept_copy(const jobs::copy_job& job,
                                              const std::vector<journal_record>& records);

/// `job` of destination `job.destination` of `item` linked to its previous copy, when `options`
/// links that destination's copies and there is one; at a destination that keeps every copy it
/// is looked for in the journal of `program_folder`.
void link_to_previous_copy(jobs::copy_job& job, const task_item& item, int index,
                           const options& options, const copy_ledger& ledger,
                           const std::filesystem::path& program_folder,
                           platform::platform_profile profile);

} // namespace telmaris::taskstore
