#pragma once

#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "monitor/indexed_ledger.h"
#include "monitor/known_ledger.h"
#include "monitor/rotation.h"
#include "monitor/schedule.h"
#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_snapshot.h"
#include "taskstore/task_table.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace telmaris::monitor {

struct tick_result {
    int items_run = 0;
    /// Run-once mode, and the task was read: the program ends once its jobs have ended.
    bool end_program = false;
};

/// A copy of this engine's that ended, or was refused before it started, or one an earlier
/// Monitor started that ended while none was running.
struct ended_copy {
    int item = 0;
    std::string source;
    jobs::job_state state = jobs::job_state::failed;
    std::string reason;       ///< why, when it did not succeed
    bool with_errors = false; ///< succeeded without source files it could not read
    /// When an earlier Monitor's copy ended; nothing for this engine's, told as they are taken in.
    std::optional<tick_minute> ended_in;
};

/// The runner without its window: the task table, the tick over its items and the copy jobs
/// still being watched.
class engine {
public:
    engine(std::filesystem::path folder, const taskstore::clock& clock, jobs::job_starter& starter,
           platform::platform_profile profile = platform::native_profile());

    /// The start-up load, in place: a credit a kill interrupted is finished and the temporary
    /// files of interrupted writes are removed first; then the first failure throws its kind from
    /// task_file_error.h and what was read before it stays in the table.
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

    /// Takes in the outcomes in the jobs folder, of this program's jobs and of any earlier
    /// Monitor's: Monitor's copies that succeeded are credited to the items they copied, found by
    /// source and destination, and settings.ini is written; run-now copies are not credited.
    /// Each outcome is taken in once. Never blocks on a job.
    void poll_jobs();

    /// The copies that ended since the last call, oldest first: this engine's, and the earlier
    /// Monitors' it credited.
    std::vector<ended_copy> take_ended_copies() { return std::exchange(ended_, {}); }
    /// How many of this engine's copies failed or did not start.
    int failed_copies() const { return failed_copies_; }
    /// How many of this engine's copies were kept without source files they could not read.
    int copies_with_errors() const { return copies_with_errors_; }
    /// Whether the task files could not be read whole when last read.
    bool task_unreadable() const { return unreadable_.has_value(); }
    /// Tells the journal that the program ends.
    void note_program_end() const;

    /// Whether jobs this engine started have not been taken in yet.
    bool jobs_pending() const { return !started_.empty(); }
    const std::set<std::string>& pending_jobs() const { return started_; }
    /// Whether the runner of a job this engine waits for has let go of its description: it
    /// ended, or it died without a word.
    bool a_runner_let_go() const;
    const taskstore::task_table& table() const { return table_; }
    const taskstore::clock& clock() const { return clock_; }
    /// Where the jobs' descriptions and outcomes are.
    std::filesystem::path jobs_folder() const { return jobs::jobs_folder_of(folder_); }

private:
    void run_due_items(tick_result& result, const std::function<void()>& before_first_run);
    /// `recorded` is null when the ledger cannot be read.
    void run_item(int index, const indexed_ledger* recorded, std::vector<jobs::copy_job>& running);
    /// Reads the task files again when another program wrote them since this one last read or
    /// wrote them. False when the table is not in step with them. Called with the lock held.
    bool take_in_changes();
    bool load_over_copy();
    /// Runs `work` with the lock held and the table in step with the task files; false, and
    /// `work` not run, when the lock cannot be had or the files cannot be read whole.
    bool in_step_with_files(const std::function<void()>& work);
    struct taken_outcome {
        std::filesystem::path file;
        jobs::job_outcome outcome;
    };
    /// Counts, records and rotates the copies of `outcomes` and writes the ledger and
    /// settings.ini under a credit note, journaling each copy recorded; returns the old copies to
    /// delete, whose records are already gone from the ledger on the disk. Nothing is changed when
    /// the note or the ledger cannot be written: the outcomes then wait for the next look.
    struct credited {
        std::vector<old_copy> old_copies;
        std::vector<taskstore::journal_entry> deletions; ///< one for each old copy
        std::set<std::string> refused; ///< the ids of outcomes that named no copy of their item
    };
    std::optional<credited> credit_outcomes(const std::vector<taken_outcome>& outcomes,
                                            const std::string& note_name);
    /// Journals a ledger that cannot be rewritten, once while it fails, and tells this engine's
    /// copies of `outcomes` as ended, those that succeeded as failed.
    void ledger_unwritable(const std::vector<taken_outcome>& outcomes, std::uintmax_t ledger_size);
    void write_settings(platform::folder_flush flush);
    /// Journals a failed read of the task files once, until they are read whole again.
    void note_unreadable(const std::string& what);
    /// Journals, after each whole read, every scheduled item that can never be due.
    void note_read_whole();
    /// Tells a copy that ended; counted among this run's when this engine started it.
    void copy_ended(const jobs::job_outcome& outcome, bool started_here);

    std::filesystem::path folder_;
    const taskstore::clock& clock_;
    jobs::job_starter& starter_;
    platform::platform_profile profile_;
    taskstore::task_table table_;
    /// The ids of the jobs this engine started whose outcomes it has not taken in.
    std::set<std::string> started_;
    /// The ids of this engine's copies told already, whose outcomes it has not taken in: refused
    /// before they started, or failed in a credit that could not be written.
    std::set<std::string> told_;
    /// The task files as this program last read whole or wrote them; nothing while the table
    /// holds a part of them only (a load that failed), which is never written back.
    std::optional<taskstore::task_snapshot> seen_;
    taskstore::run_journal journal_;
    known_ledger ledger_;
    std::optional<std::string> unreadable_;
    /// Why the ledger could not be rewritten at the last credit, until a rewrite succeeds.
    std::optional<std::string> ledger_failure_;
    std::vector<ended_copy> ended_;
    int failed_copies_ = 0;
    int copies_with_errors_ = 0;
};

} // namespace telmaris::monitor
