#pragma once

#include "jobs/job_files.h"
#include "monitor/intent_log.h"
#include "platform/profile.h"
#include "taskstore/calendar_date.h"
#include "taskstore/options_file.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_table.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What a credit of ended copies changes, decided apart from the disk: the engine reads the task
// files, plans, then commits the plan in the order the intent log needs.
namespace telmaris::monitor {

/// An outcome collected from the jobs folder, with the file it was read from.
struct collected_outcome {
    std::filesystem::path file;
    jobs::job_outcome outcome;
};

/// A task file as the credit read it.
struct file_read {
    bool readable = true;            ///< false when it is there but cannot be read
    std::optional<std::string> text; ///< nothing when it is missing or unreadable
};

struct credit_plan {
    taskstore::task_table table; ///< with the credited copies counted
    /// The ledger to write; nothing when it stays as it is (no copy recorded, or it is unreadable
    /// or damaged and so never written over: its copies are counted, not recorded).
    std::optional<std::string> ledger_text;
    std::vector<taskstore::journal_entry> records;   ///< journaled once the ledger is written
    std::vector<taskstore::journal_entry> deletions; ///< one for each of intent.old_copies
    std::set<std::string> refused; ///< the ids of outcomes that named no copy of their item
    credit_intent intent;
};

/// Credits the copies of `outcomes` that Monitor's jobs made to `table` and `ledger`: counted,
/// recorded and rotated, no copy of `in_use` (being written now) nor of `outcomes` ever rotated
/// out. Run-now copies, failures and outcomes that name no copy of their item count nothing.
/// A copy made whole into a folder `options` thins, on `today`, thins its destination's copies.
credit_plan plan_credit(const taskstore::task_table& table, const file_read& ledger,
                        const file_read& settings, const std::vector<collected_outcome>& outcomes,
                        std::vector<std::string> in_use, platform::platform_profile profile,
                        const taskstore::options& options = {},
                        taskstore::calendar_date today = {});

} // namespace telmaris::monitor
