#pragma once

#include "monitor/monitor_session.h"

#include <QWidget>

class QCloseEvent;
class QLabel;
class QPushButton;

namespace telmaris::monitor {

/// The runner's small window: it says whether the runner waits or copies and how its copies
/// went, and offers a re-read. Made only when the task shows it; it grows to show every line
/// whole.
class Form1 final : public QWidget {
    Q_OBJECT

public:
    explicit Form1(monitor_session& session, QWidget* parent = nullptr);

    QLabel* dejur;
    QLabel* progress;
    QPushButton* stop_copies;
    QLabel* last_copy;
    QLabel* last_target;
    QLabel* failures;
    QLabel* failing;
    QLabel* late;
    QLabel* next_due;
    QPushButton* Command1;

Q_SIGNALS:
    /// The user closed the window: the program is to end.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void show_status();
    /// Sizes the lines to their texts and the window around them, never smaller than its own.
    void lay_out();

    monitor_session& session_;
};

} // namespace telmaris::monitor
