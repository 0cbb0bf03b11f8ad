#pragma once

#include "monitor/desktop_notifier.h"
#include "monitor/engine.h"
#include "monitor/failure_notices.h"
#include "monitor/run_status.h"
#include "platform/profile.h"
#include "taskstore/run_journal.h"

#include <optional>
#include <set>
#include <vector>

namespace telmaris::monitor {

/// What the user is told as copies end: the window's status and, for failures, a desktop
/// notification at most once a minute. Without Qt, so that the window only shows it.
class run_report {
public:
    using time_point = failure_notices::time_point;

    explicit run_report(desktop_notifier& notifier) : notifier_(notifier) {}

    /// Reads the copies that ended in `minute`; each failure is notified or held back.
    void copies_ended(const std::vector<ended_copy>& ended, const tick_minute& minute,
                      time_point now);
    /// Takes in how the destinations of `table`'s items last ended as `journal` (oldest first)
    /// tells, without notifying: a Monitor started again still shows the failures that stand and
    /// the last copy made.
    void recall(const taskstore::task_table& table,
                const std::vector<taskstore::journal_record>& journal,
                platform::platform_profile profile);
    /// Shows the sum of the failures held back once their minute has passed.
    void show_held_back(time_point now);
    /// When show_held_back has something to show; nothing when nothing is held back.
    std::optional<time_point> next_notice() const { return notices_.next_due(); }

    /// The next item due after `minute` in `table`, the items in `done_once` left out; none in
    /// run-once mode.
    void set_next(const taskstore::task_table& table, const tick_minute& minute,
                  const std::set<int>& done_once);

    /// The late copies now, and those newly found, which are notified.
    void set_late(const std::vector<overdue_copy>& now, const std::vector<overdue_copy>& found);

    /// The copies waiting for their destinations now.
    void set_waiting(std::vector<destination_wait> waits) { status_.set_waiting(std::move(waits)); }

    /// How many copies are running now.
    void set_running(std::size_t copies) { status_.set_running(copies); }

    const run_status& status() const { return status_; }

private:
    desktop_notifier& notifier_;
    run_status status_;
    failure_notices notices_;
};

} // namespace telmaris::monitor
