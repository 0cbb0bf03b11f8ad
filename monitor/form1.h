#pragma once

#include "monitor/engine.h"
#include "monitor/no_tasks_notice.h"
#include "monitor/run_report.h"

#include <QWidget>

class QCloseEvent;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QTimer;

namespace telmaris::monitor {

/// The runner's small window: it says that the runner is waiting and how its copies went, and
/// offers a re-read.
class Form1 final : public QWidget {
    Q_OBJECT

public:
    enum class start_outcome {
        shown,         ///< resident with the window on screen
        hidden,        ///< resident with no window
        waits_for_end, ///< run-once mode: ends, without a window, once its jobs have ended
        ends,          ///< the program ends now
    };

    Form1(engine& engine, no_tasks_notice& notice, desktop_notifier& notifier,
          QWidget* parent = nullptr);

    /// Loads the task, runs the first tick and hides the window when the task says so. A
    /// missing task file is told to the user and ends the program; any other failure ends the
    /// start-up quietly and leaves the window and the timer running.
    start_outcome start_up();

    /// How run-once mode went, for the caller: 0 when every copy succeeded, 1 when any failed
    /// or did not start, 2 when the task could not be read. Always 0 in scheduled mode.
    int exit_code() const;

    QLabel* dejur;
    QLabel* last_copy;
    QLabel* failures;
    QLabel* next_due;
    QPushButton* Command1;
    QTimer* Timer1;

Q_SIGNALS:
    /// The program is to end now.
    void program_ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void tick();
    void reread();
    void watch_jobs();
    void start_watching_jobs();
    void arm_timer();
    void end_after_jobs();
    /// Takes in the copies that ended and shows how things stand.
    void show_status();
    void show_held_back_failures();

    engine& engine_;
    no_tasks_notice& notice_;
    /// Wakes the window when a job's outcome lands in the jobs folder, so that no timer polls.
    QFileSystemWatcher* jobs_watch_;
    /// Looks once a minute all the same, for a change the system did not report.
    QTimer* jobs_backstop_;
    QTimer* held_back_notice_;
    run_report report_;
    bool unreadable_at_start_ = false;
    bool ending_ = false;
};

} // namespace telmaris::monitor
