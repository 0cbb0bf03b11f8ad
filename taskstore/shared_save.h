#pragma once

#include "taskstore/item_origins.h"
#include "taskstore/task_files.h"
#include "taskstore/task_lock.h"
#include "taskstore/task_table.h"

#include <filesystem>

namespace telmaris::taskstore {

/// The editor's save while the runner may be at work on the same files, in one locked step:
/// - each item that came from the files and is still the same item (source and kind) takes
///   made1 and made2 from the files as the runner last wrote them, and its run_date too unless
///   the user changed that date since `baseline` (written_dates);
/// - the three task files are written (save_task_files);
/// - when items were deleted or moved, the ledger's records follow their items to their new
///   indices, and the records of deleted items are dropped (their copies stay on the disk).
/// `table` takes in the runner's progress. Once task.ini is written, `baseline` becomes `table`
/// and `origins` start afresh from it; otherwise `baseline` takes only the run dates taken, so
/// that a save that fails does not make them look edited. When the lock is held elsewhere
/// past `wait` nothing is written and every file is reported.
write_report save_task_shared(const std::filesystem::path& folder, task_table& table,
                              task_table& baseline, item_origins& origins,
                              std::chrono::milliseconds wait = lock_wait);

} // namespace telmaris::taskstore
