#pragma once

#include "jobs/copy_job.h"
#include "jobs/job_starter.h"
#include "monitor/rotation.h"
#include "taskstore/calendar_date.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/item_copies.h"
#include "taskstore/options_file.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_table.h"
#include "taskstore/thinning.h"

#include <optional>
#include <string>
#include <vector>

namespace telmaris::monitor {

/// Starts the run of item `index`: brings each destination's count down to its keep count,
/// then starts the copy job of destination 1 and, when it is set, of destination 2. A copy whose
/// path is another's copy, recorded in the ledger (`recorded`, null when it cannot be read) or in
/// `running`,
/// is not started; its outcome and the journal say why. A copy into a folder `options` links
/// is linked to the item's newest whole copy there that the ledger records (or, where every copy
/// is kept, that the journal tells was kept). Returns every copy,
/// started or not. `only` 1 or 2 starts that destination alone; 0 every one set.
/// `unreachable_told` marks the copies as tried again while their remote stays unreachable.
std::vector<taskstore::started_copy>
start_item_run(taskstore::task_table& table, int index, taskstore::calendar_date today,
               jobs::job_starter& starter, const taskstore::run_journal& journal,
               platform::platform_profile profile, const taskstore::copy_ledger* recorded,
               const std::vector<jobs::copy_job>& running, const taskstore::options& options = {},
               int only = 0, bool unreachable_told = false);

/// An old copy its destination's thinning no longer keeps, and the bucket that no longer does.
struct thinned_copy {
    monitor::old_copy copy;
    taskstore::keep_bucket no_longer = taskstore::keep_bucket::year;
    taskstore::thinning_rule rule;
};

/// What crediting one copy did to the ledger.
struct credit {
    bool recorded = false;                     ///< the copy was added to the ledger
    std::optional<monitor::old_copy> old_copy; ///< to delete once the new ledger is on the disk
    std::optional<std::string> refusal;        ///< why the job's copy path is no copy of its item
    std::vector<thinned_copy> thinned;         ///< likewise, at a thinned destination
};

/// How a credit thins: the options that name the thinned folders, today's date, and whether the
/// copy credited may thin at all (one kept with errors may lack what an older copy holds).
struct thinning_context {
    const taskstore::options* options = nullptr;
    taskstore::calendar_date today;
    bool may_thin = true;
};

/// Credits a job that ended with success to the item that has the job's source and destination,
/// wherever it now stands in the table: the destination's count goes up and, unless it keeps every
/// copy, its oldest recorded copy is rotated out of `ledger` when the count is above its keep
/// count, and the new copy is recorded. `ledger` is null when it cannot be read: the copy is then
/// counted but neither recorded nor rotated. `paths_in_use` are the copy paths that must stay.
/// A job whose copy path is not the item's destination folder and copy name (a planted outcome)
/// is refused: nothing is counted, recorded or rotated. At a destination `thinning` thins, every
/// recorded copy its rule no longer keeps goes instead of the oldest, unless a recorded copy is
/// dated after today (the clock went back) or a copy to go is in use.
credit credit_copy(taskstore::task_table& table, const jobs::copy_job& ended,
                   const std::vector<std::string>& paths_in_use, taskstore::copy_ledger* ledger,
                   platform::platform_profile profile, const thinning_context& thinning = {});

} // namespace telmaris::monitor
