#include "monitor/form1.h"

#include "monitor/minute_alignment.h"
#include "resources/telmaris.xpm"
#include "taskstore/task_file_error.h"

#include <QCloseEvent>
#include <QFileSystemWatcher>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

namespace telmaris::monitor {
namespace {

// The window was laid out in twips; 15 twips are one pixel at 96 dpi.
constexpr int px(int twips) {
    return twips / 15;
}

constexpr int jobs_backstop_ms = 60 * 1000;

} // namespace

Form1::Form1(engine& engine, no_tasks_notice& notice, desktop_notifier& notifier,
             QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dejur(new QLabel(QStringLiteral("Программа находится в режиме ожидания"), this)),
      last_copy(new QLabel(this)), failures(new QLabel(this)), next_due(new QLabel(this)),
      Command1(new QPushButton(QStringLiteral("Перечитать задание"), this)),
      Timer1(new QTimer(this)), engine_(engine), notice_(notice),
      jobs_watch_(new QFileSystemWatcher(this)), jobs_backstop_(new QTimer(this)),
      held_back_notice_(new QTimer(this)), report_(notifier) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Telmaris - монитор v 1.2"));
    setWindowIcon(QIcon(QPixmap(telmaris_xpm)));
    setFixedSize(px(5520), px(2085));

    dejur->setObjectName(QStringLiteral("dejur"));
    dejur->setGeometry(px(720), px(240), px(4575), px(375));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    dejur->setFont(font);

    // The status lines sit between the waiting text and the button.
    const std::pair<QLabel*, const char*> status_lines[] = {
        {last_copy, "last_copy"}, {failures, "failures"}, {next_due, "next_due"}};
    int top = px(660);
    for (const auto& [label, name] : status_lines) {
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(px(720), top, px(4575), px(240));
        top += px(240);
    }

    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(1200), px(1440), px(3135), px(375));
    connect(Command1, &QPushButton::clicked, this, &Form1::reread);

    // One shot per minute, re-armed after every tick to fire just after the next hh:mm:00.
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &Form1::tick);

    connect(jobs_watch_, &QFileSystemWatcher::directoryChanged, this, &Form1::watch_jobs);
    jobs_backstop_->setSingleShot(true);
    jobs_backstop_->setInterval(jobs_backstop_ms);
    connect(jobs_backstop_, &QTimer::timeout, this, &Form1::watch_jobs);

    held_back_notice_->setSingleShot(true);
    connect(held_back_notice_, &QTimer::timeout, this, &Form1::show_held_back_failures);
    show_status();
}

Form1::start_outcome Form1::start_up() {
    try {
        engine_.load();
    } catch (const taskstore::file_not_found&) {
        unreadable_at_start_ = true;
        notice_.show(this);
        return start_outcome::ends;
    } catch (const taskstore::task_file_error&) {
        // Run-once mode is read before the failure: its caller is told, not left waiting.
        if (engine_.table().runs_once()) {
            unreadable_at_start_ = true;
            return start_outcome::ends;
        }
        arm_timer();
        show();
        return start_outcome::shown;
    }
    tick();
    if (ending_) {
        return engine_.jobs_pending() ? start_outcome::waits_for_end : start_outcome::ends;
    }
    if (engine_.table().hides_window()) {
        hide();
        return start_outcome::hidden;
    }
    show();
    return start_outcome::shown;
}

int Form1::exit_code() const {
    if (unreadable_at_start_) {
        return 2;
    }
    if (!engine_.table().runs_once()) {
        return 0;
    }
    return engine_.failed_copies() > 0 ? 1 : 0;
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    Q_EMIT program_ended();
}

void Form1::tick() {
    const tick_result result = engine_.tick([this] { setEnabled(false); });
    show_status();
    if (result.end_program) {
        end_after_jobs();
        return;
    }
    setEnabled(true);
    arm_timer();
    start_watching_jobs();
}

void Form1::reread() {
    engine_.reread();
    tick();
}

void Form1::start_watching_jobs() {
    if (!engine_.jobs_pending()) {
        return;
    }
    const QString folder = QString::fromStdU16String(engine_.jobs_folder().u16string());
    if (!jobs_watch_->directories().contains(folder)) {
        jobs_watch_->addPath(folder);
    }
    // An outcome written before the watch began is not reported; look once now.
    watch_jobs();
}

void Form1::watch_jobs() {
    engine_.poll_jobs();
    show_status();
    if (engine_.jobs_pending()) {
        jobs_backstop_->start();
        return;
    }
    jobs_backstop_->stop();
    if (!jobs_watch_->directories().isEmpty()) {
        jobs_watch_->removePaths(jobs_watch_->directories());
    }
    if (ending_) {
        Q_EMIT program_ended();
    }
}

void Form1::arm_timer() {
    Timer1->start(milliseconds_to_next_tick(QTime::currentTime().msecsSinceStartOfDay()));
}

// Run-once mode ends once the copies it started are in and their old copies rotated out; the
// window stays out of sight meanwhile.
void Form1::end_after_jobs() {
    ending_ = true;
    Timer1->stop();
    hide();
    if (engine_.jobs_pending()) {
        start_watching_jobs();
    } else {
        Q_EMIT program_ended();
    }
}

void Form1::show_status() {
    const tick_minute minute = minute_now(engine_.clock());
    const auto now = std::chrono::steady_clock::now();
    report_.copies_ended(engine_.take_ended_copies(), minute, now);
    report_.set_next(engine_.table(), minute);
    const run_status& status = report_.status();
    last_copy->setText(QString::fromStdString(status.last_copy_text()));
    failures->setText(QString::fromStdString(status.failures_text()));
    next_due->setText(QString::fromStdString(status.next_text()));
    // A failure stays red until the item that failed has copied again.
    const QString colour =
        status.shows_failure() ? QStringLiteral("color: #c00000;") : QString();
    last_copy->setStyleSheet(colour);
    failures->setStyleSheet(colour);
    if (const std::optional<run_report::time_point> due = report_.next_notice()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
        held_back_notice_->start(static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
    }
}

void Form1::show_held_back_failures() {
    report_.show_held_back(std::chrono::steady_clock::now());
}

} // namespace telmaris::monitor
