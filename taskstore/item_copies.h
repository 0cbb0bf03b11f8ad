#pragma once

#include "jobs/copy_job.h"
#include "jobs/job_starter.h"
#include "taskstore/calendar_date.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_item.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telmaris::taskstore {

/// Who starts an item's copies, and the item's index then.
struct copy_owner {
    jobs::job_origin origin = jobs::job_origin::monitor;
    int item = 0;
};

/// The copy job of one set destination of an item.
struct started_copy {
    jobs::copy_job job;
    bool started = false;         ///< false when the copy was refused or could not be started
    jobs::failure_reason refusal; ///< why, when it was
};

/// Why a copy must not be made; nothing when it may.
using copy_refusal = std::function<std::optional<jobs::failure_reason>(const jobs::copy_job&)>;

/// What the caller adds to a copy's job once its commands are formed, before it is checked.
using copy_shaping = std::function<void(jobs::copy_job&)>;

/// The journal's line for a copy whose runner could not be started.
journal_entry not_started_entry(const jobs::copy_job& job, const jobs::failure_reason& why);

/// Starts the copy of `item` to destination 1, then to destination 2, skipping a destination that
/// is not set, and returns at once. A copy whose source or destination is not an absolute path
/// (path_refusal) is refused before its commands are formed; one whose copy path would be, hold
/// or lie in its source (copy_overlap_refusal) is refused too, and so is one `refuse` gives a
/// reason for: its outcome says why and the journal tells it as skipped. One that cannot be
/// started is told as not started. Nothing of the task is counted or written. `only` 1 or 2 starts
/// that destination alone; 0 every one set.
std::vector<started_copy> start_item_copies(const task_item& item, copy_owner owner,
                                            std::string_view archive_token, calendar_date today,
                                            platform::platform_profile profile,
                                            jobs::job_starter& starter, const run_journal& journal,
                                            const copy_refusal& refuse = {}, int only = 0,
                                            const copy_shaping& shape = {});

} // namespace telmaris::taskstore
