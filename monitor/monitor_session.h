#pragma once

#include "monitor/desktop_notifier.h"
#include "monitor/engine.h"
#include "monitor/no_tasks_notice.h"
#include "monitor/report_sender.h"
#include "monitor/run_report.h"
#include "monitor/run_reports.h"
#include "monitor/running_copies.h"

#include <QObject>
#include <filesystem>

class QFileSystemWatcher;
class QTimer;

namespace telmaris::monitor {

/// The runner's life without a window: the minute's tick, the wait for its jobs, the status
/// and the notifications. A window is made only when the task shows one, so that a hidden or
/// run-once Monitor makes no widget and loads no font.
class monitor_session final : public QObject {
    Q_OBJECT

public:
    enum class start_outcome {
        shown,         ///< resident; the task shows the window
        hidden,        ///< resident with no window
        waits_for_end, ///< run-once mode: ends, without a window, once its jobs have ended
        ends,          ///< the program ends now
    };

    monitor_session(engine& engine, no_tasks_notice& notice, desktop_notifier& notifier,
                    QObject* parent = nullptr);

    /// Whether the task in `folder`, read whole now under its lock, is sure to show no window and
    /// no message box: run-once mode or the window hidden. Read before the application is made,
    /// so that such a run makes none of the display's set-up.
    static bool shows_nothing(const std::filesystem::path& folder);

    /// Loads the task and runs the first tick. A missing task file is told to the user and
    /// ends the program, as does a damaged one in run-once mode; any other failure leaves the
    /// program resident with its window, waiting for a re-read.
    start_outcome start_up();

    /// Reads the task files again and runs a tick at once.
    void reread();

    /// How run-once mode went, for the caller: 0 when every copy succeeded, 1 when any failed,
    /// did not start or left out files it could not read, 2 when the task could not be read.
    /// Always 0 in scheduled mode.
    int exit_code() const;

    const run_status& status() const { return report_.status(); }
    /// How far each running copy is, a line each; none while nothing runs.
    const std::vector<std::string>& progress_texts() const { return progress_.lines(); }
    /// The same, short, for the tray's tooltip.
    const std::vector<std::string>& short_progress_texts() const { return progress_.short_lines(); }
    /// Asks every running copy to stop.
    void stop_copies();

    QTimer* Timer1;

Q_SIGNALS:
    /// The program is to end now.
    void program_ended();
    /// status() changed.
    void status_changed();

private:
    void tick();
    void watch_jobs();
    void watch_runners();
    void start_watching_jobs();
    void arm_timer();
    void end_after_jobs();
    /// Collects the copies that ended and tells how things stand.
    void update_status();
    void show_held_back_failures();
    /// Reads the running copies' progress again; true when a line changed.
    bool read_progress();
    /// Run-once's end: the reports still to send are sent, for at most their timeout.
    void end_program();

    engine& engine_;
    no_tasks_notice& notice_;
    /// Wakes the session when a job's outcome lands in the jobs folder, so that no timer polls.
    QFileSystemWatcher* jobs_watch_;
    /// Looks once a minute all the same, for a change the system did not report.
    QTimer* jobs_backstop_;
    /// Looks every second whether a runner let go of its job, so that one that died unseen is
    /// settled at once rather than at the backstop.
    QTimer* runner_watch_;
    QTimer* held_back_notice_;
    run_report report_;
    progress_lines progress_;
    report_sender sender_;
    run_reports reports_;
    bool ending_ = false;
    bool unreadable_at_start_ = false;
};

} // namespace telmaris::monitor
