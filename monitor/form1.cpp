#include "monitor/form1.h"

#include "monitor/minute_alignment.h"
#include "resources/telmaris.xpm"
#include "taskstore/task_file_error.h"

#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QTime>
#include <QTimer>

namespace telmaris::monitor {
namespace {

// The window was laid out in twips; 15 twips are one pixel at 96 dpi.
constexpr int px(int twips) {
    return twips / 15;
}

constexpr int job_watch_interval_ms = 200;

} // namespace

Form1::Form1(engine& engine, no_tasks_notice& notice, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dejur(new QLabel(QStringLiteral("Программа находится в режиме ожидания"), this)),
      Command1(new QPushButton(QStringLiteral("Перечитать задание"), this)),
      Timer1(new QTimer(this)), engine_(engine), notice_(notice), job_watch_(new QTimer(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Telmaris - монитор v 1.2"));
    setWindowIcon(QIcon(QPixmap(telmaris_xpm)));
    setFixedSize(px(5520), px(2085));

    dejur->setObjectName(QStringLiteral("dejur"));
    dejur->setGeometry(px(720), px(240), px(4575), px(375));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    dejur->setFont(font);

    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(1200), px(1440), px(3135), px(375));
    connect(Command1, &QPushButton::clicked, this, &Form1::reread);

    // One shot per minute, re-armed after every tick to fire just after the next hh:mm:00.
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &Form1::tick);

    job_watch_->setObjectName(QStringLiteral("job_watch"));
    job_watch_->setInterval(job_watch_interval_ms);
    connect(job_watch_, &QTimer::timeout, this, &Form1::watch_jobs);
}

Form1::start_outcome Form1::start_up() {
    try {
        engine_.load();
    } catch (const taskstore::file_not_found&) {
        notice_.show(this);
        return start_outcome::ends;
    } catch (const taskstore::task_file_error&) {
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

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    Q_EMIT program_ended();
}

void Form1::tick() {
    const tick_result result = engine_.tick([this] { setEnabled(false); });
    if (result.end_program) {
        end_after_jobs();
        return;
    }
    setEnabled(true);
    arm_timer();
    if (engine_.jobs_pending()) {
        job_watch_->start();
    }
}

void Form1::reread() {
    engine_.reread();
    tick();
}

void Form1::watch_jobs() {
    engine_.poll_jobs();
    if (engine_.jobs_pending()) {
        return;
    }
    job_watch_->stop();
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
        job_watch_->start();
    } else {
        Q_EMIT program_ended();
    }
}

} // namespace telmaris::monitor
