#pragma once

#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "monitor/credit_plan.h"
#include "monitor/late_copies.h"
#include "monitor/rotation.h"
#include "monitor/run_status.h"
#include "monitor/schedule.h"
#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/options_file.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_snapshot.h"
#include "taskstore/task_table.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace telmaris::monitor {

/// An item whose run a tick began.
struct started_item {
    int item = 0;
    std::string source;
};

struct tick_result {
    int items_run = 0;
    std::vector<started_item> started;
    /// Run-once mode, and the task was read: the program ends once its jobs have ended.
    bool end_program = false;
};

/// A copy of this engine's that ended, or was refused before it started, or one an earlier
/// Monitor started that ended while none was running.
struct ended_copy {
    int item = 0;
    std::string source;
    int destination = 0; ///< 1 or 2
    jobs::job_state state = jobs::job_state::failed;
    jobs::failure_reason reason; ///< why, when it did not succeed
    bool with_errors = false;    ///< succeeded without source files it could not read
    /// When an earlier Monitor's copy ended; nothing for this engine's, told as they are read.
    std::optional<tick_minute> ended_in;
    /// A linked copy's bytes of its own; nothing for a copy made whole.
    std::optional<long long> new_bytes = std::nullopt;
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
    /// due. Never throws for a failed copy or file; returns at once without waiting for the jobs
    /// it started.
    /// Task files another program wrote since they were last read or written are read first;
    /// while they cannot be read, or their lock cannot be had, no item runs.
    tick_result tick();

    /// Collects the outcomes in the jobs folder, of this program's jobs and of any earlier
    /// Monitor's: Monitor's copies that succeeded are credited to the items they copied, found by
    /// source and destination, and settings.ini is written; run-now copies are not credited.
    /// Each outcome is credited once. Never blocks on a job.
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

    /// The late copies found at the last look: at start, at a read of the task, after a credit
    /// and once an hour.
    const std::vector<overdue_copy>& overdue_copies() const { return overdue_; }
    /// Those journaled since the last call, each once a day.
    std::vector<overdue_copy> take_newly_overdue() { return std::exchange(newly_overdue_, {}); }
    /// The items run "один раз" that have run, as the journal told at that look.
    const std::set<int>& once_done() const { return once_done_; }

    /// The copies waiting for their destinations now, by item; one tried again now is running.
    std::vector<destination_wait> waiting_destinations() const;

    /// Whether jobs this engine started have outcomes not yet collected.
    bool jobs_pending() const { return !started_.empty(); }
    /// How many jobs this engine started have outcomes not yet collected.
    std::size_t running_copies() const { return started_.size(); }
    /// Whether the runner of a job this engine waits for has let go of its description: it
    /// ended, or it died without a word.
    bool a_runner_let_go() const;
    /// Whether a copy of `source` this engine started has yet to be collected.
    bool copies_running_of(const std::string& source) const;
    const taskstore::task_table& table() const { return table_; }
    /// Whether options.ini asked, when last read, that missed items be caught up.
    bool catches_up() const { return catch_up_; }
    const taskstore::clock& clock() const { return clock_; }
    /// Where the jobs' descriptions and outcomes are.
    std::filesystem::path jobs_folder() const { return jobs::jobs_folder_of(folder_); }
    const std::filesystem::path& program_folder() const { return folder_; }
    platform::platform_profile profile() const { return profile_; }

private:
    /// A destination that was absent when its item ran, tried again each minute.
    struct waiting_copy {
        std::string source;
        int destination = 0;
        std::string folder;
        std::int64_t until = 0; ///< the last minute it is waited for, as minute_number counts
        /// A remote that did not answer: no folder to look for, so it is tried each minute.
        bool remote = false;
        tick_minute since;
    };
    /// An unreachable remote's wait: its last minute, as minute_number counts, and its start.
    struct remote_wait {
        std::int64_t until = 0;
        tick_minute since;
    };

    /// The due items' copies described, then their runners started together.
    void start_due_items(tick_result& result);
    void run_due_items(tick_result& result);
    /// `recorded` is null when the ledger cannot be read. `only` 1 or 2 runs that destination
    /// alone.
    void run_item(int index, const taskstore::copy_ledger* recorded,
                  std::vector<jobs::copy_job>& running, int only = 0,
                  bool unreachable_told = false);
    /// A copy of item `index` whose runner could not be started: failed, its outcome unseen.
    void not_started(int index, const jobs::copy_job& job, const jobs::failure_reason& why);
    /// The set destinations of item `index` to copy to now. With catch-up on, one whose folder is
    /// absent is left out and put to wait, journaled once.
    std::vector<int> destinations_to_run(int index, const tick_minute& minute);
    /// Starts the waiting copies whose folders appeared or whose wait is over, in `minute`.
    void run_waiting_copies(const tick_minute& minute, const taskstore::copy_ledger* recorded,
                            std::vector<jobs::copy_job>& running);
    /// Reads options.ini, journaling each damaged line once per read; a missing or unreadable
    /// file leaves every option off.
    void read_options();
    /// Looks for late copies when due for a look, and journals each new one once a day.
    void look_for_late_copies(const tick_minute& minute);
    /// Brings back the run dates a clock since set back left more than a period ahead.
    void bring_back_run_dates(const tick_minute& minute,
                              const std::vector<taskstore::journal_record>& records);
    /// A tick more than two minutes after the last one (a sleep, a resume) catches up as a start.
    void note_clock_jump(const tick_minute& minute);
    /// Reads the task files again when another program wrote them since this one last read or
    /// wrote them. False when the table does not hold what they hold. Called with the lock held.
    bool read_changes();
    bool load_over_copy();
    /// Runs `work` with the lock held and the table holding what the task files hold; false, and
    /// `work` not run, when the lock cannot be had or the files cannot be read whole.
    bool with_current_task_files(const std::function<void()>& work);
    /// Settles the jobs whose runners died and gathers every whole outcome in the jobs folder,
    /// journaling once each one no job of ours wrote.
    std::vector<collected_outcome> collect_outcomes();
    /// After a credit committed (`done`): tells the ended copies, hands its old copies to be
    /// deleted and removes its intent log. Nothing when it was not committed.
    void finish_credit(const std::vector<collected_outcome>& outcomes,
                       std::optional<credit_plan>& done);
    /// Plans the credit of `outcomes` from the task files as they are now and commits it; the
    /// plan, whose old copies are to be deleted now, or nothing when it could not be committed.
    std::optional<credit_plan> credit_outcomes(const std::vector<collected_outcome>& outcomes,
                                               const std::string& log_name);
    /// Writes the intent log, the ledger and settings.ini, then retires the outcomes, in that
    /// order. Nothing is changed when the log or the ledger cannot be written: the outcomes then
    /// wait for the next look.
    bool commit_credit(credit_plan& plan, const std::vector<collected_outcome>& outcomes,
                       const std::string& log_name);
    /// Journals a ledger that cannot be rewritten, once while it fails, and tells this engine's
    /// copies of `outcomes` as ended, those that succeeded as failed.
    void ledger_unwritable(const std::vector<collected_outcome>& outcomes,
                           std::uintmax_t ledger_size);
    void write_settings(platform::folder_flush flush);
    /// Journals a failed read of the task files once, until they are read whole again.
    void note_unreadable(const std::string& what);
    /// Journals, after each whole read, every scheduled item that can never be due.
    void note_read_whole();
    /// Tells a copy that ended; counted among this run's when this engine started it.
    void copy_ended(const jobs::job_outcome& outcome, bool started_here);
    /// With catch-up on, a copy this engine started that found its remote unreachable waits to
    /// be tried again each minute for the item's period; true when it waits after an earlier
    /// try, so that its failure is not told again.
    bool wait_for_remote(const jobs::job_outcome& outcome);

    std::filesystem::path folder_;
    const taskstore::clock& clock_;
    jobs::job_starter& starter_;
    platform::platform_profile profile_;
    taskstore::task_table table_;
    /// The jobs this engine started whose outcomes it has not collected: their ids, with the
    /// source each copies.
    std::map<std::string, std::string> started_;
    /// The ids of this engine's copies told already, whose outcomes it has not collected: refused
    /// before they started, or failed in a credit that could not be written.
    std::set<std::string> told_;
    /// The outcomes in the jobs folder refused as no job of ours writes them, journaled once each
    /// and left where they are.
    std::set<std::filesystem::path> refused_outcomes_;
    /// The task files as this program last read whole or wrote them; nothing while the table
    /// holds a part of them only (a load that failed), which is never written back.
    std::optional<taskstore::task_snapshot> seen_;
    /// Run dates advanced in the table that settings.ini does not hold yet.
    bool settings_due_ = false;
    taskstore::run_journal journal_;
    std::optional<std::string> unreadable_;
    /// Why the ledger could not be rewritten at the last credit, until a rewrite succeeds.
    std::optional<std::string> ledger_failure_;
    std::vector<ended_copy> ended_;
    int failed_copies_ = 0;
    int copies_with_errors_ = 0;
    /// options.ini as last read: catch-up, and the folders whose copies are linked.
    taskstore::options options_;
    bool catch_up_ = false;
    /// Set by a read of the task and a clock jump: the next tick looks for missed items.
    bool catch_up_pending_ = true;
    /// Set by a read of the task and a clock jump: the next tick looks for run dates left ahead.
    bool run_dates_unchecked_ = true;
    std::optional<std::int64_t> last_tick_minute_;
    std::vector<waiting_copy> waiting_;
    /// The last minute each unreachable remote is tried again, by source and destination.
    std::map<std::pair<std::string, int>, remote_wait> remote_waits_;
    std::vector<overdue_copy> overdue_;
    std::vector<overdue_copy> newly_overdue_;
    std::set<int> once_done_;
    /// The hour (yyyy-mm-dd hh) of the last look for late copies.
    std::string overdue_looked_;
    /// Set by a read of the task and a credit: the next tick looks for late copies.
    bool overdue_stale_ = true;
};

} // namespace telmaris::monitor
