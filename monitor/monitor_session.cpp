/*
 * Runs Monitor from timers and file-system events on Qt's event loop. start_up loads the task and
 * runs the first tick; a tick starts what is due, refreshes the status and arms the timer for the
 * next minute. While jobs are pending, a folder watch, a backstop and a look at the runners lead
 * to watch_jobs, which polls the engine and takes the watches down once nothing is pending. What
 * the engine collected leaves through update_status, for the notifications and the sent reports
 * alike. In run-once mode ending_ makes the poll that finds no job left end the program.
 */
#include "monitor/monitor_session.h"

#include "monitor/minute_alignment.h"
#include "taskstore/last_copies.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_files.h"
#include "taskstore/task_lock.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>

namespace telmaris::monitor {
namespace {

constexpr int jobs_backstop_ms = 60 * 1000;
constexpr int runner_watch_ms = 1000;

} // namespace

monitor_session::monitor_session(engine& engine, no_tasks_notice& notice,
                                 desktop_notifier& notifier, QObject* parent)
    : QObject(parent), Timer1(new QTimer(this)), engine_(engine), notice_(notice),
      jobs_watch_(new QFileSystemWatcher(this)), jobs_backstop_(new QTimer(this)),
      runner_watch_(new QTimer(this)), held_back_notice_(new QTimer(this)), report_(notifier),
      sender_(engine.program_folder(), engine.clock()), reports_(engine.program_folder(), sender_) {
    // One shot per minute, re-armed after every tick to fire just after the next hh:mm:00.
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // Qt's default coarse timer may be 5 percent off, up to 3 s in a minute: a tick that early
    // would miss the 250 ms margin and run in the minute before.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &monitor_session::tick);

    connect(jobs_watch_, &QFileSystemWatcher::directoryChanged, this, &monitor_session::watch_jobs);
    // Each look that still finds jobs pending starts it again, so it fires a minute after the last
    // look.
    jobs_backstop_->setSingleShot(true);
    jobs_backstop_->setInterval(jobs_backstop_ms);
    connect(jobs_backstop_, &QTimer::timeout, this, &monitor_session::watch_jobs);
    runner_watch_->setInterval(runner_watch_ms);
    connect(runner_watch_, &QTimer::timeout, this, &monitor_session::watch_runners);

    held_back_notice_->setSingleShot(true);
    connect(held_back_notice_, &QTimer::timeout, this, &monitor_session::show_held_back_failures);
}

bool monitor_session::shows_nothing(const std::filesystem::path& folder) {
    const taskstore::task_files_lock lock = taskstore::lock_task_files(folder);
    taskstore::task_table table;
    try {
        taskstore::load_task(folder, table);
    } catch (const taskstore::task_file_error&) {
        // An unreadable task may need the message box or the window, so the display must be set
        // up.
        return false;
    }
    return table.runs_once() || table.hides_window();
}

monitor_session::start_outcome monitor_session::start_up() {
    try {
        engine_.load();
    } catch (const taskstore::file_not_found&) {
        unreadable_at_start_ = true;
        notice_.show(nullptr);
        return start_outcome::ends;
    } catch (const taskstore::task_file_error&) {
        // Run-once mode is read before the failure: its caller is told, not left waiting.
        if (engine_.table().runs_once()) {
            unreadable_at_start_ = true;
            return start_outcome::ends;
        }
        // tick() is skipped here, so the status and the timer it would have set are set directly.
        update_status();
        arm_timer();
        return start_outcome::shown;
    }
    report_.recall(engine_.table(), taskstore::read_journal(engine_.program_folder()),
                   engine_.profile());
    tick();
    // The jobs may have ended within that tick. program_ended was then emitted before the caller
    // runs its event loop, so the outcome has to tell it to end.
    if (ending_) {
        return engine_.jobs_pending() ? start_outcome::waits_for_end : start_outcome::ends;
    }
    return engine_.table().hides_window() ? start_outcome::hidden : start_outcome::shown;
}

void monitor_session::reread() {
    engine_.reread();
    // The tick starts Timer1 anew, which replaces the wait already running, so no second series of
    // ticks arises.
    tick();
}

int monitor_session::exit_code() const {
    if (unreadable_at_start_) {
        return 2;
    }
    if (!engine_.table().runs_once()) {
        return 0;
    }
    return engine_.failed_copies() > 0 || engine_.copies_with_errors() > 0 ? 1 : 0;
}

void monitor_session::tick() {
    const tick_result result = engine_.tick();
    // Told before update_status passes on ended copies, so that reports_ knows an item's start
    // before its end.
    reports_.items_started(result.started);
    update_status();
    if (result.end_program) {
        end_after_jobs();
        return;
    }
    arm_timer();
    start_watching_jobs();
}

void monitor_session::start_watching_jobs() {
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

void monitor_session::watch_jobs() {
    engine_.poll_jobs();
    update_status();
    if (engine_.jobs_pending()) {
        jobs_backstop_->start();
        // Starting an active timer restarts its interval: looks less than a second apart would
        // keep putting the runner check off.
        if (!runner_watch_->isActive()) {
            runner_watch_->start();
        }
        return;
    }
    jobs_backstop_->stop();
    runner_watch_->stop();
    // Qt warns when removePaths is given an empty list.
    if (!jobs_watch_->directories().isEmpty()) {
        jobs_watch_->removePaths(jobs_watch_->directories());
    }
    if (ending_) {
        end_program();
    }
}

void monitor_session::watch_runners() {
    if (engine_.a_runner_let_go()) {
        watch_jobs();
    } else if (read_progress()) {
        Q_EMIT status_changed();
    }
}

bool monitor_session::read_progress() {
    return progress_.update(read_running_copies(engine_.jobs_folder()));
}

void monitor_session::stop_copies() {
    // Without the qualifier the name would find this member, which takes no arguments.
    monitor::stop_copies(engine_.jobs_folder(), progress_.ids());
    // Told at once: a runner takes a few seconds to end its command and clear its staging.
    if (read_progress()) {
        Q_EMIT status_changed();
    }
}

void monitor_session::arm_timer() {
    // Worked out from the wall clock each time, so lateness does not add up: at 12:00:30.000 the
    // wait is 30250 ms, to 12:01:00.250.
    Timer1->start(milliseconds_to_next_tick(QTime::currentTime().msecsSinceStartOfDay()));
}

// Run-once mode ends once the copies it started are in and their old copies rotated out.
void monitor_session::end_after_jobs() {
    // Set before the watch starts, whose first look may already find the jobs done and must then
    // end the program.
    ending_ = true;
    Timer1->stop();
    if (engine_.jobs_pending()) {
        start_watching_jobs();
    } else {
        end_program();
    }
}

void monitor_session::update_status() {
    const tick_minute minute = minute_now(engine_.clock());
    const auto now = std::chrono::steady_clock::now();
    const std::vector<ended_copy> ended = engine_.take_ended_copies();
    reports_.copies_ended(
        ended, [&](const std::string& source) { return engine_.copies_running_of(source); });
    report_.copies_ended(ended, minute, now);
    report_.set_next(engine_.table(), minute, engine_.once_done());
    const std::vector<overdue_copy> late = engine_.take_newly_overdue();
    reports_.copies_late(late);
    report_.set_late(engine_.overdue_copies(), late);
    report_.set_running(engine_.running_copies());
    report_.set_waiting(engine_.waiting_destinations());
    read_progress();
    if (const std::optional<run_report::time_point> due = report_.next_notice()) {
        // Rounded up so as not to fire before the notice is due: 1.2 ms becomes 2. A time already
        // past gives 0, which fires on the event loop's next pass.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now);
        held_back_notice_->start(static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
    }
    Q_EMIT status_changed();
}

void monitor_session::end_program() {
    // Blocks this thread for up to 10 s, and comes before the signal because the program quits on
    // it.
    sender_.finish(std::chrono::steady_clock::now() + report_timing{}.timeout);
    Q_EMIT program_ended();
}

void monitor_session::show_held_back_failures() {
    report_.show_held_back(std::chrono::steady_clock::now());
}

} // namespace telmaris::monitor
