#pragma once

#include "monitor/pending_job.h"
#include "platform/process.h"
#include "taskstore/clock.h"
#include "taskstore/task_snapshot.h"
#include "taskstore/task_table.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace telmaris::monitor {

struct tick_result {
    int items_run = 0;
    /// Run-once mode, and the task was read: the program ends once its jobs have ended.
    bool end_program = false;
};

/// The runner without its window: the task table, the tick over its items and the copy jobs
/// still being watched.
class engine {
public:
    engine(std::filesystem::path folder, const taskstore::clock& clock,
           platform::job_starter& starter,
           platform::platform_profile profile = platform::native_profile());

    /// The start-up load, in place: the first failure throws its kind from task_file_error.h and
    /// what was read before it stays in the table.
    void load();

    /// Re-reads the task files. False when they could not be read whole; the table then stays
    /// as it was.
    bool reread();

    /// One pass over the items: in run-once mode every item runs, otherwise every item that is
    /// due. `before_first_run` is called once, before the tick's first item run. Never throws
    /// for a failed copy or file; returns at once without waiting for the jobs it started.
    /// Task files another program wrote since they were last read or written are read first;
    /// while they cannot be read, or their lock cannot be had, no item runs.
    tick_result tick(const std::function<void()>& before_first_run = {});

    /// Credits the jobs that have ended since the last look to the items they copied, found by
    /// source and destination, and writes settings.ini when any did. Never blocks on a job.
    void poll_jobs();

    bool jobs_pending() const { return !pending_.empty(); }
    const std::vector<pending_job>& pending_jobs() const { return pending_; }
    const taskstore::task_table& table() const { return table_; }

private:
    void run_due_items(tick_result& result, const std::function<void()>& before_first_run);
    void run_item(int index);
    /// Reads the task files again when another program wrote them since this one last read or
    /// wrote them. False when the table is not in step with them. Called with the lock held.
    bool take_in_changes();
    bool load_over_copy();
    /// Runs `work` with the lock held and the table in step with the task files; false, and
    /// `work` not run, when the lock cannot be had or the files cannot be read whole.
    bool in_step_with_files(const std::function<void()>& work);
    struct ended_jobs {
        std::size_t count = 0;
        std::vector<pending_job> succeeded;
    };
    /// Lets go of the watched jobs that have ended: how many, and those that succeeded.
    ended_jobs take_ended_jobs();
    /// Counts, records and rotates the copies; returns the old copies to delete, whose records
    /// are already gone from the ledger on the disk.
    std::vector<std::string> credit_copies(const std::vector<pending_job>& succeeded);
    void write_settings();

    std::filesystem::path folder_;
    const taskstore::clock& clock_;
    platform::job_starter& starter_;
    platform::platform_profile profile_;
    taskstore::task_table table_;
    std::vector<pending_job> pending_;
    /// The task files as this program last read whole or wrote them; nothing while the table
    /// holds a part of them only (a load that failed), which is never written back.
    std::optional<taskstore::task_snapshot> seen_;
};

} // namespace telmaris::monitor
