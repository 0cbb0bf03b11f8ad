#pragma once

#include "monitor/engine.h"
#include "monitor/no_tasks_notice.h"

#include <QWidget>

class QCloseEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace telmaris::monitor {

/// The runner's small window: it says that the runner is waiting and offers a re-read.
class Form1 final : public QWidget {
    Q_OBJECT

public:
    enum class start_outcome {
        shown,         ///< resident with the window on screen
        hidden,        ///< resident with no window
        waits_for_end, ///< run-once mode: ends, without a window, once its jobs have ended
        ends,          ///< the program ends now
    };

    Form1(engine& engine, no_tasks_notice& notice, QWidget* parent = nullptr);

    /// Loads the task, runs the first tick and hides the window when the task says so. A
    /// missing task file is told to the user and ends the program; any other failure ends the
    /// start-up quietly and leaves the window and the timer running.
    start_outcome start_up();

    QLabel* dejur;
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
    void arm_timer();
    void end_after_jobs();

    engine& engine_;
    no_tasks_notice& notice_;
    QTimer* job_watch_;
    bool ending_ = false;
};

} // namespace telmaris::monitor
