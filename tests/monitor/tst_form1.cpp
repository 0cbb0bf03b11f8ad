/*
 * Drives Monitor's session and window through start-up, due copies, re-reads, stops and closing,
 * and checks the texts, colours, notifications and exit codes that come of it. A test fills a task
 * table, saves it to a temporary program folder, builds an engine and a session over that folder,
 * and adds the window last, because it needs the session. The clock and the jobs are fakes, so the
 * test decides when a copy is due and how it ends. Where a job is left running, the test ends it
 * by hand and waits on the event loop for the session to notice.
 */
#include "jobs/job_progress.h"
#include "monitor/form1.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/options_file.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"
#include "tests/monitor/recording_notifier.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whole_texts.h"
#include "tests/support/window_controls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>

// Lets the two enums travel in a QVariant, which addColumn() and QFETCH need in the data-driven
// tests. The macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(telmaris::monitor::monitor_session::start_outcome)
Q_DECLARE_METATYPE(telmaris::jobs::job_state)

namespace telmaris::monitor {
namespace {

// Counts the notices instead of opening one, so that a test can tell a missing task file (one
// notice) from other failures (none).
class recording_notice final : public no_tasks_notice {
public:
    void show(QWidget* /*parent*/) override { ++shown; }
    int shown = 0;
};

// Starts jobs as the fake does, and notes whether the window was enabled at each start.
class window_watching_starter final : public jobs::job_starter {
public:
    // The base and the wrapped fake get the same folder: a test asks this object for
    // jobs_folder(), while the jobs themselves are started and finished by the fake.
    explicit window_watching_starter(const std::filesystem::path& folder)
        : job_starter(folder), jobs(folder) {}
    void start(const jobs::copy_job& copy) override {
        // Noted before the job is passed on, so it is the window's state at the moment of the
        // start. Without a window the entry is false, as for copies started within start_up()
        // before window() is called.
        enabled_at_start.push_back(window != nullptr && window->isEnabled());
        jobs.start(copy);
    }
    test::fake_job_starter jobs;
    // Not owned; null until runner_setup::window() sets it.
    QWidget* window = nullptr;
    std::vector<bool> enabled_at_start;
};

/// A program folder with a one-item task, and the runner's session over an engine with fakes.
struct runner_setup {
    // The item falls due at 10:30 on 08.04.2021, just where the clock stands, so a session in mode
    // 2 starts its copy within start_up() unless a test moves the item or the clock. Nothing is
    // written here: a test changes the table first and then calls save().
    explicit runner_setup(std::int16_t mode, std::int16_t invisible = 0) {
        table.mode = mode;
        table.invisible = invisible;
        // The number of items in use, counted from item(1). A test that fills item(2) has to raise
        // it to 2 as well.
        table.kolvo = 1;
        taskstore::task_item& item = table.item(1);
        item.source = platform::path_text(disk / "docs");
        item.kind = 2;
        item.dest1 = platform::path_text(disk / "b1");
        item.keep1 = 2;
        item.frequency = 1;
        item.run_date = "08.04.2021";
        item.run_time = "10:30";
    }

    // The engine is given only the folder, so a later change to the table reaches it only through
    // another save().
    void save() { QVERIFY(taskstore::save_task_files(folder.path(), table).ok()); }

    // Makes a new engine and a session over it, but leaves start_up() to the test. Before a second
    // call the old form, monitor and runner must be reset in that order, since each was built over
    // the next.
    monitor_session& session() {
        runner =
            std::make_unique<engine>(folder.path(), clock, starter, platform::native_profile());
        monitor = std::make_unique<monitor_session>(*runner, notice, notifier);
        return *monitor;
    }

    /// The window over the session, as main() makes it.
    Form1& window() {
        // Needs session() to have been called, as it dereferences monitor.
        form = std::make_unique<Form1>(*monitor);
        // From here on the starter can note whether this window is enabled when a job starts.
        starter.window = form.get();
        form->show();
        return *form;
    }

    // Program folder and copy folder are kept apart: task files, jobs and ledger go in one,
    // sources and destinations are named in the other. Members are destroyed from the last to the
    // first, so the window goes before the session, the session before the engine, and the engine
    // before the fakes and folders it uses. Keep that order when adding members.
    test::temp_folder folder;
    test::temp_folder disk;
    test::fake_clock clock{{2021, 4, 8}, "10:30:00"};
    window_watching_starter starter{folder.path()};
    recording_notice notice;
    recording_notifier notifier;
    taskstore::task_table table;
    std::unique_ptr<engine> runner;
    std::unique_ptr<monitor_session> monitor;
    std::unique_ptr<Form1> form;
};

using start_outcome = monitor_session::start_outcome;

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Each test makes its own runner_setup, so no task,
// clock or window carries over to the next.
class tst_form1 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void window_has_its_controls_in_place() {
        runner_setup setup(2);
        setup.save();
        // The copy is due at once and the fake's job succeeds by default, so the window opens with
        // a finished copy in its status lines.
        QCOMPARE(setup.session().start_up(), start_outcome::shown);
        Form1& form = setup.window();

        QCOMPARE(form.windowTitle(), QStringLiteral("Telmaris - монитор v 1.2"));
        QVERIFY(!form.windowIcon().isNull());
        // Equal minimum and maximum sizes mean that the user can't resize the window.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.width() >= 368 && form.height() >= 139);
        QCOMPARE(form.windowType(), Qt::Window);
        QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        auto* dejur = test::control<QLabel>(form, "dejur");
        QCOMPARE(dejur->text(), QStringLiteral("Программа находится в режиме ожидания"));
        QCOMPARE(dejur->geometry().topLeft(), QPoint(48, 16));
        QVERIFY(dejur->width() >= 305 && dejur->height() >= 25);
        QCOMPARE(dejur->font().pointSizeF(), 9.75);
        auto* command1 = test::control<QPushButton>(form, "Command1");
        QCOMPARE(command1->text(), QStringLiteral("Перечитать задание"));
        QVERIFY(command1->width() >= 209 && command1->height() >= 25);
        // QRect::center() works in whole pixels, so a centred button may be one pixel off when the
        // widths differ by an odd number.
        QVERIFY(qAbs(command1->geometry().center().x() - form.rect().center().x()) <= 1);
        // Looked up in the session and not in the form: the tick belongs to the session and goes
        // on where no window is made.
        auto* timer1 = test::control<QTimer>(*setup.monitor, "Timer1");
        QVERIFY(timer1->isActive());
        // In milliseconds: one minute, with at most a quarter of a second on top.
        QVERIFY(timer1->interval() <= 60000 + 250);
        // The status lines fill the room between the waiting text and the button.
        QCOMPARE(test::control<QLabel>(form, "last_copy")->geometry().topLeft(), QPoint(48, 44));
        // QRect::bottom() is the last row inside the label, so one is added to get the first row
        // below it. A label at top 100 with height 20 has its bottom at 119; the button must then
        // start at 124, which leaves a gap of 4.
        QCOMPARE(test::control<QLabel>(form, "next_due")->geometry().bottom() + 1,
                 command1->geometry().top() - 4);
        QCOMPARE(form.last_copy->text(),
                 QStringLiteral("Последнее копирование: 08.04.2021 10:30 — успешно"));
        QCOMPARE(form.last_target->text(),
                 QStringLiteral("Пункт 1 (%1), место назначения 1")
                     .arg(QString::fromStdString(setup.table.item(1).source)));
        QVERIFY(form.failing->isHidden());
        QCOMPARE(form.failures->text(), QStringLiteral("Ошибок: 0"));
        // With frequency 1, the copy made at 10:30 on 08.04 is due again at the same time on the
        // next day.
        QCOMPARE(form.next_due->text(), QStringLiteral("Следующее: 09.04.2021 10:30"));
    }

    void status_tells_each_outcome_and_a_failure_reaches_the_desktop_once() {
        runner_setup setup(2);
        // The assignment copies the first item into the second and yields the second, so the
        // reference names item 2 and the next line changes only that one.
        taskstore::task_item& second = setup.table.item(2) = setup.table.item(1);
        second.dest1 = platform::path_text(setup.disk / "b2");
        setup.table.kolvo = 2;
        setup.save();
        setup.starter.jobs.next_state = jobs::job_state::failed;
        QCOMPARE(setup.session().start_up(), start_outcome::shown);
        Form1& form = setup.window();

        QCOMPARE(form.last_copy->text(),
                 QStringLiteral("Последнее копирование: 08.04.2021 10:30 — с ошибкой"));
        QCOMPARE(form.failures->text(), QStringLiteral("Ошибок: 2"));
        QVERIFY(form.failures->styleSheet().contains(QStringLiteral("color")));
        QVERIFY(form.last_copy->styleSheet().contains(QStringLiteral("color")));
        // Both items copy the same source, each to its own destination 1: two failures.
        const QString source = QString::fromStdString(setup.table.item(1).source);
        QCOMPARE(form.last_target->text(),
                 QStringLiteral("Пункт 2 (%1), место назначения 1").arg(source));
        // Both arguments go in with one arg() call, which replaces the markers in a single pass.
        // With chained calls, a source path that happened to contain %2 would be filled in again.
        QCOMPARE(form.failing->text(),
                 QStringLiteral("Пункт 1 (%1), место назначения 1 — с ошибкой:\n%2\n"
                                "Пункт 2 (%1), место назначения 1 — с ошибкой:\n%2")
                     .arg(source, QStringLiteral("программа «cp» завершилась с ошибкой (код 1): "
                                                 "cp: ended so")));
        QCOMPARE(form.next_due->text(), QStringLiteral("Следующее: 09.04.2021 10:30"));
        // The second failure of the burst is held back for the next notification.
        QCOMPARE(setup.notifier.shown.size(), std::size_t{1});
        QVERIFY(setup.notifier.shown[0].body.starts_with("Пункт 1 ("));

        // A day later both items are due again. The click re-reads the task and runs a tick at
        // once, so the test needn't wait for Timer1.
        setup.clock.set({2021, 4, 9}, "10:30:00");
        setup.starter.jobs.next_state = jobs::job_state::succeeded;
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QCOMPARE(form.last_copy->text(),
                 QStringLiteral("Последнее копирование: 09.04.2021 10:30 — успешно"));
        // The count keeps the failures already told, while the red colour and the list of failing
        // copies go once both copies have succeeded.
        QCOMPARE(form.failures->text(), QStringLiteral("Ошибок: 2"));
        QVERIFY(form.failures->styleSheet().isEmpty());
        QVERIFY(form.last_copy->styleSheet().isEmpty());
        QVERIFY(form.failing->isHidden());
        QCOMPARE(setup.notifier.shown.size(), std::size_t{1});
        // In scheduled mode the earlier failures leave the exit code at 0; in run-once mode a
        // failed copy makes it 1.
        QCOMPARE(setup.monitor->exit_code(), 0);
    }

    // Monitor started again, at the next login say, still shows how each copy last went: the
    // failures that stand in red, the last copy and a red tray, and notifies none of them again.
    void a_restarted_monitor_shows_the_failures_that_stand() {
        runner_setup setup(2);
        // One item with two destinations gives two copies, so the restart has to bring back a
        // failure for each.
        setup.table.item(1).dest2 = platform::path_text(setup.disk / "b2");
        setup.table.item(1).keep2 = 1;
        setup.save();
        // The journal lies in the program folder, which outlives the session. The fake must have
        // it before start_up(), since the jobs start and fail within that call.
        const taskstore::run_journal journal(setup.folder.path(), setup.clock);
        setup.starter.jobs.journal = &journal;
        setup.starter.jobs.next_state = jobs::job_state::failed;
        QCOMPARE(setup.session().start_up(), start_outcome::shown);
        setup.window();
        // Taken as a string, because the label is gone after form.reset() and the text is compared
        // with the new window's.
        const QString failing = setup.form->failing->text();
        QVERIFY(failing.contains(QStringLiteral("место назначения 2 — с ошибкой")));
        const std::size_t notified = setup.notifier.shown.size();

        setup.form.reset();
        setup.monitor.reset();
        setup.runner.reset();
        // Five minutes on, so that the last copy's line can be seen to give the time of the copy,
        // 10:30, and not that of the restart.
        setup.clock.set({2021, 4, 8}, "10:35:00");
        QCOMPARE(setup.session().start_up(), start_outcome::shown);
        Form1& form = setup.window();
        QCOMPARE(form.last_copy->text(),
                 QStringLiteral("Последнее копирование: 08.04.2021 10:30 — с ошибкой"));
        QCOMPARE(form.failing->text(), failing);
        QVERIFY(!form.failing->isHidden());
        QCOMPARE(setup.monitor->status().state(), run_state::last_failed);
        QCOMPARE(setup.notifier.shown.size(), notified);
    }

    // Never copied since 1 April: late, in red and on the desktop, told once however often the
    // task is read that day, and gone once a copy is made.
    void a_late_copy_is_red_and_notified_once_until_a_copy_is_made() {
        runner_setup setup(2);
        setup.table.item(1).run_date = "01.04.2021";
        // Before 10:30, so today's copy isn't due yet and only the missed days count. From 10:30
        // on 01.04 to 09:00 on 08.04 is 6 days and 22.5 hours, which the line tells as 6 days.
        setup.clock.set({2021, 4, 8}, "09:00:00");
        const taskstore::run_journal journal(setup.folder.path(), setup.clock);
        setup.starter.jobs.journal = &journal;
        setup.save();
        QCOMPARE(setup.session().start_up(), start_outcome::shown);
        Form1& form = setup.window();
        const QString source = QString::fromStdString(setup.table.item(1).source);
        QCOMPARE(
            form.late->text(),
            QStringLiteral("Пункт 1 (%1), место назначения 1 — копий не было 6 дней").arg(source));
        QVERIFY(form.late->styleSheet().contains(QStringLiteral("color")));
        // No "no copies yet" above the red lines, as if all were well.
        QVERIFY2(form.last_copy->isHidden(), qPrintable(form.last_copy->text()));
        QCOMPARE(setup.notifier.shown.size(), std::size_t{1});
        QCOMPARE(setup.notifier.shown[0].title, std::string("Telmaris: давно не было копии"));

        // A second reading on the same day keeps the red line but adds no notification.
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QCOMPARE(setup.notifier.shown.size(), std::size_t{1});
        QVERIFY(form.late->isVisible());

        // Now the daily copy is due. The click starts it, the fake lets it succeed, and the late
        // line goes with its colour.
        setup.clock.set({2021, 4, 8}, "10:30:00");
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QVERIFY(form.late->isHidden());
        QVERIFY(form.late->styleSheet().isEmpty());
    }

    void a_copy_waiting_for_its_destination_is_shown_until_it_runs() {
        runner_setup setup(2);
        setup.table.item(1).run_date = "01.04.2021";
        setup.save();
        // This option is what makes the copy wait. The other tests never create b1 either, and
        // their copies start all the same.
        QVERIFY(platform::replace_file_whole(setup.folder / taskstore::options_file_name,
                                             "catch_up=1\n"));
        QCOMPARE(setup.session().start_up(), start_outcome::shown);
        Form1& form = setup.window();
        const QString waiting =
            QStringLiteral("Пункт 1, место назначения 1 ждёт: «%1» с 08.04.2021 10:30")
                .arg(QString::fromStdString(setup.table.item(1).dest1));
        QCOMPARE(form.dejur->text(), waiting);
        // The waiting text holds a whole path and is longer than the idle one, so the label has to
        // have grown with it.
        QVERIFY(form.dejur->width() >= form.dejur->sizeHint().width());
        QVERIFY(setup.starter.jobs.jobs.empty());

        // The destination appears, and the next tick starts the waiting copy although 10:30 has
        // passed.
        std::filesystem::create_directories(setup.disk / "b1");
        setup.clock.set({2021, 4, 8}, "10:31:00");
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QCOMPARE(setup.starter.jobs.jobs.size(), std::size_t{1});
        QVERIFY(!form.dejur->text().contains(QStringLiteral("ждёт")));
    }

    void missing_task_file_tells_and_ends() {
        runner_setup setup(2);
        setup.save();
        // All files are saved first and one is then removed, so the missing settings file is the
        // only thing wrong. That gives the notice, a stopped timer and exit code 2.
        std::filesystem::remove(setup.folder / taskstore::settings_file_name);
        monitor_session& session = setup.session();

        QCOMPARE(session.start_up(), start_outcome::ends);
        QCOMPARE(setup.notice.shown, 1);
        QVERIFY(!session.Timer1->isActive());
        QCOMPARE(session.exit_code(), 2);
    }

    void other_failure_ends_start_up_quietly_and_the_window_stays() {
        runner_setup setup(2);
        setup.save();
        // Here the file is present but holds an unexpected line. The temporary stream closes at
        // the end of the statement, so the text is on disk before the session reads it. Unlike a
        // missing file, this shows no notice and leaves the timer running.
        std::ofstream(setup.folder / taskstore::arc_file_name) << "\"x\"\r\n";
        monitor_session& session = setup.session();

        QCOMPARE(session.start_up(), start_outcome::shown);
        QCOMPARE(setup.notice.shown, 0);
        QVERIFY(session.Timer1->isActive());
        QVERIFY(setup.starter.jobs.jobs.empty());
    }

    void invisible_runs_resident_without_a_window() {
        runner_setup setup(2, 1);
        setup.save();
        monitor_session& session = setup.session();

        QCOMPARE(session.start_up(), start_outcome::hidden);
        QVERIFY(session.Timer1->isActive());
        QCOMPARE(setup.starter.jobs.jobs.size(), std::size_t{1});
        // Covers every widget in the process, so it also relies on earlier tests having destroyed
        // their windows along with their setup.
        QVERIFY(QApplication::allWidgets().isEmpty());
    }

    void window_stays_usable_and_counts_the_copies_running() {
        runner_setup setup(2);
        // Later than the clock's 10:30, so start_up() starts nothing. Both jobs then start after
        // window() has handed the form to the starter, without which enabled_at_start would hold
        // false.
        setup.table.item(1).run_time = "11:00";
        setup.table.item(2) = setup.table.item(1);
        setup.table.item(2).dest1 = platform::path_text(setup.disk / "b2");
        setup.table.kolvo = 2;
        setup.save();
        setup.starter.jobs.next_state = jobs::job_state::running;
        monitor_session& session = setup.session();
        session.start_up();
        Form1& form = setup.window();
        setup.clock.set({2021, 4, 8}, "11:00:00");
        QTest::mouseClick(form.Command1, Qt::LeftButton);

        QCOMPARE(setup.starter.enabled_at_start, (std::vector<bool>{true, true}));
        QVERIFY(form.isEnabled());
        QCOMPARE(form.dejur->text(), QStringLiteral("Выполняется копий: 2"));
        // A re-read while they run starts nothing twice.
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QCOMPARE(setup.starter.jobs.jobs.size(), std::size_t{2});

        // The outcome reaches the session through the event loop and not within finish(), so the
        // text is polled for up to five seconds.
        setup.starter.jobs.finish(0, jobs::job_state::succeeded);
        QTRY_COMPARE_WITH_TIMEOUT(form.dejur->text(), QStringLiteral("Выполняется копий: 1"), 5000);
        setup.starter.jobs.finish(1, jobs::job_state::succeeded);
        QTRY_COMPARE_WITH_TIMEOUT(form.dejur->text(),
                                  QStringLiteral("Программа находится в режиме ожидания"), 5000);
    }

    // The running copy's progress shows with a stop; a stop ends it told as stopped, no failure.
    void running_copy_shows_its_progress_and_is_stopped_from_the_window() {
        runner_setup setup(2);
        setup.save();
        setup.starter.jobs.next_state = jobs::job_state::running;
        monitor_session& session = setup.session();
        session.start_up();
        Form1& form = setup.window();
        QCOMPARE(setup.starter.jobs.jobs.size(), std::size_t{1});
        QVERIFY(form.stop_copies->isVisible());
        // No progress has been written for the job yet, so the line says that files are still
        // being counted.
        QCOMPARE(form.progress->text(),
                 QStringLiteral("Пункт 1 (%1), место назначения 1: подсчёт файлов")
                     .arg(QString::fromStdString(setup.table.item(1).source)));

        const std::filesystem::path jobs_folder = setup.starter.jobs_folder();
        const std::string id = setup.starter.jobs.jobs[0].job.id;
        // The first four figures are files done and in all, then bytes done and in all: 1024 *
        // 1024 of 8 * 1024 * 1024 bytes is shown as 1,0 of 8,0 МБ, with a decimal comma.
        QVERIFY(jobs::write_progress(jobs_folder, id,
                                     {10, 100, 1024 * 1024, 8 * 1024 * 1024, 1000, 1010}));
        QTRY_VERIFY_WITH_TIMEOUT(form.progress->text().endsWith(QStringLiteral(
                                     ": скопировано 10 из 100 файлов, 1,0 из 8,0 МБ")),
                                 5000);

        QTest::mouseClick(form.stop_copies, Qt::LeftButton);
        // The button only leaves a request under the job's id in the jobs folder. The copy counts
        // as running until the job itself reports that it has stopped, which finish() does below.
        QVERIFY(jobs::stop_requested(jobs_folder, id));
        // Told at once, before the runner ends.
        QVERIFY(form.progress->text().endsWith(QStringLiteral(": останавливается…")));
        setup.starter.jobs.finish(0, jobs::job_state::stopped);
        QTRY_COMPARE_WITH_TIMEOUT(form.dejur->text(),
                                  QStringLiteral("Программа находится в режиме ожидания"), 5000);
        QVERIFY(form.progress->isHidden());
        QVERIFY(form.stop_copies->isHidden());
        QVERIFY(form.last_copy->text().endsWith(QStringLiteral(" — остановлено")));
        QCOMPARE(form.failures->text(), QStringLiteral("Ошибок: 0"));
        QVERIFY(form.failing->isHidden());
        QVERIFY(setup.notifier.shown.empty());
    }

    // Run at 96 dpi and, by further entries in CMake, at 120 and 144, under each font: no line
    // may be cut, nor lie over another.
    void every_line_is_whole_data() {
        QTest::addColumn<jobs::job_state>("state");
        QTest::addColumn<QString>("family");
        // Three fonts by three job states make nine rows.
        for (const char* family : {"DejaVu Sans", "Liberation Sans", "Noto Sans"}) {
            const QString name = QString::fromLatin1(family);
            QTest::addRow("while copies run, %s", family) << jobs::job_state::running << name;
            QTest::addRow("after a success, %s", family) << jobs::job_state::succeeded << name;
            QTest::addRow("after failures, %s", family) << jobs::job_state::failed << name;
        }
    }

    void every_line_is_whole() {
        QFETCH(jobs::job_state, state);
        QFETCH(QString, family);
        const QFont before = QApplication::font();
        // Font and substitutions belong to the whole application and would change later tests. The
        // guard also runs when a failed check returns early, and being declared before the setup
        // it runs after the window is destroyed.
        const auto restore = qScopeGuard([&] {
            QApplication::setFont(before);
            QFont::removeSubstitutions(QStringLiteral("MS Sans Serif"));
        });
        QVERIFY2(test::use_font_family(family),
                 qPrintable(family + QStringLiteral(" is not installed")));
        // The variable tells the test which resolution it was started at. The check of
        // logicalDpiY() below fails if the window got another one, so a run can't pass at the
        // wrong scale.
        const int dpi = qEnvironmentVariableIsSet("TELMARIS_TEST_DPI")
                            ? qEnvironmentVariableIntValue("TELMARIS_TEST_DPI")
                            : 96;
        runner_setup setup(2);
        // A long source of spaced words, as a user's folder may be named.
        setup.table.item(1).source =
            platform::path_text(setup.disk / "Accounts of the last year and the year before");
        setup.table.item(2) = setup.table.item(1);
        setup.table.item(2).dest1 = platform::path_text(setup.disk / "b2");
        setup.table.kolvo = 2;
        setup.save();
        setup.starter.jobs.next_state = state;
        setup.session().start_up();
        Form1& form = setup.window();
        QCOMPARE(form.logicalDpiY(), dpi);

        // Counted so that the loop can't pass merely because labels were hidden and skipped.
        int shown = 0;
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (label->isHidden()) {
                continue;
            }
            ++shown;
            const QFontMetrics metrics = label->fontMetrics();
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                // Measured line by line, since a label with several lines is as wide as its
                // longest one; the height check below multiplies the line height by their number.
                QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
            }
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
            QVERIFY2(metrics.height() * lines.size() <= label->height(), qPrintable(label->text()));
            QVERIFY(form.rect().contains(label->geometry()));
        }
        // While copies run, their progress is a line of its own.
        const int lines_shown = state == jobs::job_state::running     ? 5
                                : state == jobs::job_state::succeeded ? 5
                                                                      : 6;
        // After a success these are the waiting text, the last copy, its target, the failure count
        // and the next due time; failures add the list of failing copies.
        QCOMPARE(shown, lines_shown);
        const QString cut = test::cut_texts(form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        QVERIFY(form.Command1->sizeHint().width() <= form.Command1->width());
        QVERIFY(form.rect().contains(form.Command1->geometry()));
        QVERIFY(form.next_due->geometry().bottom() < form.Command1->geometry().top());
        if (state == jobs::job_state::running) {
            QVERIFY(form.stop_copies->sizeHint().width() <= form.stop_copies->width());
            QVERIFY(form.progress->geometry().bottom() < form.stop_copies->geometry().top());
            QVERIFY(form.stop_copies->geometry().bottom() < form.last_copy->geometry().top());
        }
    }

    void run_once_ends_without_a_window() {
        runner_setup setup(1);
        setup.save();
        monitor_session& session = setup.session();
        // Connected before start_up(), because the fake's job is done as soon as it starts and the
        // signal comes within that call.
        QSignalSpy ended(&session, &monitor_session::program_ended);

        QCOMPARE(session.start_up(), start_outcome::ends);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(session.exit_code(), 0);
        QVERIFY(QApplication::allWidgets().isEmpty());
    }

    void empty_task_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<start_outcome>("outcome");
        QTest::newRow("run once ends at once") << 1 << start_outcome::ends;
        QTest::newRow("scheduled stays") << 2 << start_outcome::shown;
    }

    void empty_task() {
        QFETCH(int, mode);
        QFETCH(start_outcome, outcome);
        runner_setup setup(static_cast<std::int16_t>(mode));
        // Written by hand in place of save(): no items, the mode on the second line of the
        // settings, and an empty but present third file. An empty task is thus told apart from a
        // missing one and shows no notice.
        std::ofstream(setup.folder / taskstore::task_file_name) << "0\r\n";
        std::ofstream(setup.folder / taskstore::settings_file_name) << "0\r\n" << mode << "\r\n";
        std::ofstream(setup.folder / taskstore::arc_file_name) << "";

        QCOMPARE(setup.session().start_up(), outcome);
        QCOMPARE(setup.notice.shown, 0);
        QVERIFY(setup.starter.jobs.jobs.empty());
    }

    // The job's outcome wakes the session through the jobs folder: nothing polls.
    void run_once_waits_for_its_jobs_and_a_failure_sets_the_exit_code() {
        runner_setup setup(1);
        setup.table.item(2) = setup.table.item(1);
        setup.table.item(2).dest1 = platform::path_text(setup.disk / "b2");
        setup.table.kolvo = 2;
        setup.save();
        setup.starter.jobs.next_state = jobs::job_state::running;
        monitor_session& session = setup.session();
        QSignalSpy ended(&session, &monitor_session::program_ended);

        QCOMPARE(session.start_up(), start_outcome::waits_for_end);
        // Keeps the event loop running for a while, to show that the session doesn't end while
        // both jobs are still running.
        QTest::qWait(300);
        QCOMPARE(ended.count(), 0);

        setup.starter.jobs.finish(0, jobs::job_state::succeeded);
        setup.starter.jobs.finish(1, jobs::job_state::failed);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
        const std::optional<taskstore::copy_ledger> ledger =
            taskstore::read_ledger(setup.folder.path());
        // Two jobs ended but the ledger has one entry: the copy that succeeded is recorded and the
        // failed one isn't.
        QVERIFY(ledger && ledger->size() == 1);
        QCOMPARE(session.exit_code(), 1);
    }

    void reread_runs_a_tick_with_the_new_task() {
        runner_setup setup(2);
        setup.table.item(1).run_time = "11:00";
        setup.save();
        QCOMPARE(setup.session().start_up(), start_outcome::shown);
        Form1& form = setup.window();
        QVERIFY(setup.starter.jobs.jobs.empty());

        // The clock still stands at 10:30, so the saved change makes the item due at this very
        // moment.
        setup.table.item(1).run_time = "10:30";
        // The invisible setting decides at start-up whether a window is shown; a re-read that
        // finds it leaves the open window visible.
        setup.table.invisible = 1;
        setup.save();
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QCOMPARE(setup.starter.jobs.jobs.size(), std::size_t{1});
        QVERIFY(form.isVisible());
    }

    void reread_finding_run_once_copies_and_ends() {
        runner_setup setup(2);
        setup.table.item(1).run_time = "11:00";
        setup.save();
        monitor_session& session = setup.session();
        session.start_up();
        QSignalSpy ended(&session, &monitor_session::program_ended);

        // Run-once mode doesn't wait for the item's time: the clock says 10:30 and the item 11:00,
        // yet the re-read starts the copy and ends the program.
        setup.table.mode = 1;
        setup.save();
        session.reread();
        QCOMPARE(setup.starter.jobs.jobs.size(), std::size_t{1});
        QCOMPARE(ended.count(), 1);
    }

    void closing_the_window_ends_the_program() {
        runner_setup setup(2);
        setup.save();
        setup.session().start_up();
        Form1& form = setup.window();
        QSignalSpy closed(&form, &Form1::closed);
        form.close();
        QCOMPARE(closed.count(), 1);
    }
};

} // namespace telmaris::monitor

// Makes the QApplication that the windows and fonts need, then runs the slots. The .moc file is
// included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(telmaris::monitor::tst_form1)
#include "tst_form1.moc"
