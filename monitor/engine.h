#pragma once

#include "monitor/pending_job.h"
#include "platform/process.h"
#include "taskstore/clock.h"
#include "taskstore/task_table.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace telmaris::monitor {

struct tick_result {
    int items_run = 0;
    bool end_program = false; ///< run-once mode: the program ends once its jobs have ended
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
    tick_result tick(const std::function<void()>& before_first_run = {});

    /// Credits the jobs that have ended since the last look, and writes settings.ini when any
    /// did. Never blocks.
    void poll_jobs();

    bool jobs_pending() const { return !pending_.empty(); }
    const std::vector<pending_job>& pending_jobs() const { return pending_; }
    const taskstore::task_table& table() const { return table_; }

private:
    void run_item(int index);
    /// How many watched jobs had ended.
    int settle_ended_jobs();
    void write_settings();

    std::filesystem::path folder_;
    const taskstore::clock& clock_;
    platform::job_starter& starter_;
    platform::platform_profile profile_;
    taskstore::task_table table_;
    std::vector<pending_job> pending_;
};

} // namespace telmaris::monitor
