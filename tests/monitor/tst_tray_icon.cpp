// Monitor's tray icon as the desktop sees it: on an X display with a private session bus and a
// stand-in watcher, the test reads the icon's item and its menu over D-Bus as a tray would.
// Qt looks for a tray once per process, so the cases without one at first run in a process of
// their own.
#include "jobs/job_progress.h"
#include "monitor/form1.h"
#include "monitor/tray_icon.h"
#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/last_copies.h"
#include "taskstore/task_files.h"
#include "tests/monitor/tray_setup.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTime>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

namespace telmaris::monitor {
namespace {

// Drives the tray icon through D-Bus calls and checks what comes back. The helpers build on each
// other: one call with a time limit, property reads on top of it, then readers that unpack
// tooltip, pictures and menu, and a click that looks its entry up in the menu. Some cases run the
// icon inside the test process with a settable clock and job starter; others start the built
// Monitor and tell its item apart by process id. The watcher started before the first case must
// own its name on the bus before a case asks for an item.
const QString watcher_service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString item_interface = QStringLiteral("org.kde.StatusNotifierItem");
const QString item_path = QStringLiteral("/StatusNotifierItem");

// Calls without blocking this thread, which may itself be the item that answers.
QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message);
    // The wait keeps the event loop turning, so an item in this process can answer. After 10 s
    // without a reply the caller gets an invalid message with no arguments, which the callers'
    // checks on type or argument count turn away.
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000)) {
        return {};
    }
    return pending.reply();
}

// Reads one property through the standard Get call. A failed read gives an invalid QVariant, which
// the callers' conversions turn into an empty string, list or path.
QVariant property(const QString& service, const QString& path, const QString& interface,
                  const QString& name) {
    const QDBusMessage reply =
        call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {interface, name});
    // An error reply may carry arguments too, namely its text, so the type is checked as well as
    // the count.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // Get wraps its answer in a D-Bus variant. It is taken out here; structures and arrays stay a
    // QDBusArgument for the caller to read.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QStringList registered_items() {
    return property(watcher_service, QStringLiteral("/StatusNotifierWatcher"), watcher_service,
                    QStringLiteral("RegisteredStatusNotifierItems"))
        .toStringList();
}

/// The items registered by the process `pid` that are still on the bus, by their connection's
/// name, which is what Qt registers.
QStringList items_of(qint64 pid) {
    QStringList items;
    for (const QString& item : registered_items()) {
        // The bus itself answers this, not the item, so asking about an item of this process
        // cannot wait on itself. A name that has left the bus gives an invalid reply and is passed
        // over.
        const QDBusReply<uint> owner = QDBusConnection::sessionBus().interface()->servicePid(item);
        if (owner.isValid() && owner.value() == pid) {
            items.append(item);
        }
    }
    return items;
}

/// The last item registered by the process `pid`, once there is one.
QString item_of(qint64 pid) {
    QString found;
    // Polls because registration comes some time after the icon is shown or the process started.
    // After 10 s the result is an empty string, which callers check before using it.
    const bool registered = QTest::qWaitFor(
        [&] {
            const QStringList items = items_of(pid);
            // With several items of one process, the last in the watcher's list is taken.
            found = items.isEmpty() ? QString() : items.last();
            return !found.isEmpty();
        },
        10000);
    return registered ? found : QString();
}

QVariant item_property(const QString& item, const char* name) {
    return property(item, item_path, item_interface, QString::fromLatin1(name));
}

/// The tooltip's title, where Qt puts the tooltip's text: (icon name, pixmaps, title, text).
QString tooltip_of(const QString& item) {
    // The argument is const so that beginStructure and beginArray mean reading; on a non-const one
    // the same names begin writing.
    const auto tooltip = item_property(item, "ToolTip").value<QDBusArgument>();
    QString icon_name;
    QString title;
    QString text;
    tooltip.beginStructure();
    tooltip >> icon_name;
    tooltip.beginArray();
    // The argument is read strictly in order, so the pictures are read and dropped to get to the
    // title behind them.
    while (!tooltip.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        tooltip.beginStructure();
        tooltip >> width >> height >> bytes;
        tooltip.endStructure();
    }
    tooltip.endArray();
    tooltip >> title >> text;
    tooltip.endStructure();
    return title;
}

/// The largest of the item's pictures (each ARGB, one byte each, alpha first).
QImage picture_of(const QString& item) {
    const auto pictures = item_property(item, "IconPixmap").value<QDBusArgument>();
    QImage largest;
    pictures.beginArray();
    while (!pictures.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        pictures.beginStructure();
        pictures >> width >> height >> bytes;
        pictures.endStructure();
        // Keeps only a picture wider than the best so far, and only if its bytes match its size,
        // so that the loops below stay inside the buffer: 22 by 22 needs 1936 bytes. The structure
        // is already closed here, so skipping leaves the reader at the next picture.
        if (width <= largest.width() || bytes.size() != qsizetype{width} * height * 4) {
            continue;
        }
        largest = QImage(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows follow each other without padding: at width 22, pixel (3, 2) starts at byte
                // (2 * 22 + 3) * 4 = 188. The bytes are read as unsigned, since a plain char may
                // be negative.
                const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) +
                                (qsizetype{y} * width + x) * 4;
                // The alpha byte comes first in the data but last in qRgba.
                largest.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
            }
        }
    }
    pictures.endArray();
    return largest;
}

/// The colour in the middle of the badge, in the picture's lower right corner.
QColor badge_of(const QString& item) {
    const QImage picture = picture_of(item);
    // Three quarters across and down is the middle of the lower right quarter, (48, 48) in a 64 by
    // 64 picture. Without a picture the colour is invalid and equals no expected one, so a
    // retrying comparison goes on.
    return picture.isNull() ? QColor()
                            : picture.pixelColor(picture.width() * 3 / 4, picture.height() * 3 / 4);
}

// The id is what a click event must name; the label is what the tests look for.
struct menu_entry {
    int id = 0;
    QString label;
};

// Reads one node of the menu tree, then its children by recursion, and adds to `entries`. A node
// is added after its children, so a submenu's entries would come before its own label; in a flat
// menu the order is the one shown.
void read_layout(const QDBusArgument& layout, std::vector<menu_entry>& entries) {
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        // Each child comes wrapped in a variant, with the same structure inside as its parent.
        layout >> child;
        read_layout(child.variant().value<QDBusArgument>(), entries);
    }
    layout.endArray();
    layout.endStructure();
    // Separators and a root without a label drop out here. The menu protocol leaves out properties
    // that have their default value, so a missing "visible" counts as true.
    if (properties.contains(QStringLiteral("label")) &&
        properties.value(QStringLiteral("visible"), true).toBool()) {
        entries.push_back({id, properties.value(QStringLiteral("label")).toString()});
    }
}

QString menu_path(const QString& item) {
    return item_property(item, "Menu").value<QDBusObjectPath>().path();
}

/// The item's menu entries with a label, in order.
std::vector<menu_entry> menu_of(const QString& item) {
    // Asks from the root entry 0, to any depth (-1), with an empty list of names meaning all
    // properties.
    const QDBusMessage reply = call(item, menu_path(item), QStringLiteral("com.canonical.dbusmenu"),
                                    QStringLiteral("GetLayout"), {0, -1, QStringList()});
    std::vector<menu_entry> entries;
    // A good reply holds the layout's revision and the layout itself. A call that timed out has no
    // arguments and gives an empty menu.
    if (reply.arguments().size() == 2) {
        read_layout(reply.arguments().at(1).value<QDBusArgument>(), entries);
    }
    return entries;
}

QStringList labels_of(const std::vector<menu_entry>& entries) {
    QStringList labels;
    for (const menu_entry& entry : entries) {
        labels.append(entry.label);
    }
    return labels;
}

/// Clicks the menu entry labelled `label`, as the tray does: false when there is none.
bool click(const QString& item, const QString& label) {
    // The menu is read anew for each click, so the id sent belongs to the menu as it is now.
    for (const menu_entry& entry : menu_of(item)) {
        if (entry.label == label) {
            const QDBusMessage reply = call(
                item, menu_path(item), QStringLiteral("com.canonical.dbusmenu"),
                QStringLiteral("Event"),
                {entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0U});
            // True says only that the event was answered. What it sets off may come later, so
            // callers wait for the effect.
            return reply.type() == QDBusMessage::ReplyMessage;
        }
    }
    return false;
}

/// The built Monitor and job runner in a program folder of their own, with `table` saved there.
struct monitor_program {
    explicit monitor_program(const taskstore::task_table& table) {
        // A failed copy throws, so the case does not go on without its programs.
        for (const char* binary : {MONITOR_BINARY, JOB_RUNNER_BINARY}) {
            std::filesystem::copy_file(platform::to_path(binary),
                                       folder / platform::to_path(binary).filename());
        }
        // A failing QVERIFY returns from the function it stands in, here just the lambda: the
        // failure is recorded and the constructor goes on. The files are saved before the process
        // starts in their folder.
        [&] { QVERIFY(taskstore::save_task_files(folder.path(), table).ok()); }();
        process.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        // Returns before the program runs; the cases call waitForStarted before they ask for its
        // process id.
        process.start(QString::fromStdString(
                          (folder / platform::to_path(MONITOR_BINARY).filename()).string()),
                      {});
    }
    // Ends a Monitor that a case left running, also when a failed check returned early, and waits
    // for it so that it is gone before its folder is.
    ~monitor_program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    std::vector<taskstore::journal_event> journal_events() const {
        std::vector<taskstore::journal_event> events;
        for (const taskstore::journal_record& record : taskstore::read_journal(folder.path())) {
            events.push_back(record.entry.event);
        }
        return events;
    }

    // Declared before the process, so it is destroyed after it.
    test::temp_folder folder;
    QProcess process;
};

/// A scheduled task whose one item copies `disk`'s "docs", which is not there, to its "b1" at
/// `run_time` today.
taskstore::task_table task_due_at(const test::temp_folder& disk, const std::string& run_time) {
    taskstore::task_table table;
    table.mode = 2;
    table.kolvo = 1;
    // Items are counted from 1, so with `kolvo` at 1 this is the only one.
    taskstore::task_item& item = table.item(1);
    item.source = platform::path_text(disk / "docs");
    item.kind = 2;
    item.dest1 = platform::path_text(disk / "b1");
    item.keep1 = 1;
    item.frequency = 1;
    // The built Monitor runs by the real clock, so the date comes from the system and not from a
    // settable clock.
    item.run_date = taskstore::date_text(taskstore::system_clock().today());
    item.run_time = run_time;
    return table;
}

/// A tray that comes and goes when the test says.
class told_tray final : public tray_watch {
public:
    explicit told_tray(bool present) { set_present(present); }
    using tray_watch::set_present;
};

} // namespace

class tst_tray_icon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run on a private session bus");
        if (QCoreApplication::arguments().contains(
                QStringLiteral("without_a_tray_the_window_is_all"))) {
            return;
        }
        start_watcher();
    }

    void start_watcher() {
        watcher_.start(QStringLiteral(STATUS_NOTIFIER_WATCHER_STAND_IN), {});
        QVERIFY(watcher_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(watcher_service), 10000);
    }

    void cleanupTestCase() { stop_watcher(); }

    void stop_watcher() {
        if (watcher_.state() != QProcess::NotRunning) {
            watcher_.kill();
            watcher_.waitForFinished();
        }
    }

    void icon_and_tooltip_follow_the_copies() {
        tray_setup setup;
        setup.start();
        QVERIFY(setup.tray != nullptr);
        const QString item = item_of(QCoreApplication::applicationPid());
        QVERIFY(!item.isEmpty());
        QCOMPARE(item_property(item, "Status").toString(), QStringLiteral("Active"));
        QCOMPARE(tooltip_of(item), QStringLiteral("Программа находится в режиме ожидания\n"
                                                  "Следующее: пункт 1, 08.04.2021 10:30\n"
                                                  "Копий ещё не было"));
        const QImage idle = picture_of(item);
        QVERIFY(!idle.isNull());

        // Re-read from the menu in the item's minute: its copy starts and runs.
        setup.clock.set({2021, 4, 8}, "10:30:00");
        setup.starter.next_state = jobs::job_state::running;
        QVERIFY(click(item, QStringLiteral("Перечитать задание")));
        QTRY_COMPARE_WITH_TIMEOUT(setup.starter.jobs.size(), std::size_t{1}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            tooltip_of(item).startsWith(QStringLiteral("Выполняется копий: 1\n")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(badge_of(item), QColor(0x1e, 0x6f, 0xd9), 10000);
        // The copy's progress shows in the tooltip, short; the menu's stop asks its runner to end
        // it.
        const std::string id = setup.starter.jobs[0].job.id;
        QVERIFY(jobs::write_progress(setup.starter.jobs_folder(), id,
                                     {3, 4, 2 * 1024 * 1024, 4 * 1024 * 1024, 1000, 1001}));
        QTRY_VERIFY_WITH_TIMEOUT(
            tooltip_of(item).contains(QStringLiteral("\nПункт 1, место 1: скопировано 50 %\n")),
            10000);
        QVERIFY(click(item, QStringLiteral("Остановить копирование")));
        QTRY_VERIFY_WITH_TIMEOUT(jobs::stop_requested(setup.starter.jobs_folder(), id), 10000);

        setup.starter.finish(0, jobs::job_state::failed);
        QTRY_COMPARE_WITH_TIMEOUT(
            tooltip_of(item),
            QStringLiteral("Программа находится в режиме ожидания\n"
                           "Следующее: пункт 1, 09.04.2021 10:30\n"
                           "Последнее: 08.04.2021 10:30, пункт 1 — с ошибкой"),
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(badge_of(item), QColor(0xc0, 0x00, 0x00), 10000);
        // Idle shows the program's icon without a badge.
        const QColor idle_badge = idle.pixelColor(idle.width() * 3 / 4, idle.height() * 3 / 4);
        QVERIFY(idle_badge != QColor(0xc0, 0x00, 0x00) && idle_badge != QColor(0x1e, 0x6f, 0xd9));
    }

    void menu_opens_the_window_a_minimised_window_waits_in_the_tray() {
        tray_setup setup;
        setup.start();
        const QString item = item_of(QCoreApplication::applicationPid());
        QCOMPARE(
            labels_of(menu_of(item)),
            (QStringList{QStringLiteral("Открыть окно"), QStringLiteral("Перечитать задание"),
                         QStringLiteral("Остановить копирование"), QStringLiteral("Завершить")}));

        // Minimised, the window leaves the taskbar; the menu and a click on the icon bring it
        // back.
        for (const bool from_menu : {true, false}) {
            // Hiding follows through the event loop, so the next line waits for it instead of
            // checking at once.
            setup.window->showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(!setup.window->isVisible(), 5000);
            if (from_menu) {
                QVERIFY(click(item, QStringLiteral("Открыть окно")));
            } else {
                // Activate takes the click's place on the screen; zeros do, as only the window's
                // return is checked.
                const QDBusMessage reply =
                    call(item, item_path, item_interface, QStringLiteral("Activate"), {0, 0});
                QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
            }
            QTRY_VERIFY_WITH_TIMEOUT(setup.window->isVisible(), 5000);
            // A minimised window also counts as visible in Qt, so being visible alone would not
            // show that it was restored.
            QVERIFY(!setup.window->isMinimized());
        }

        // The spy is connected before the click, or a signal sent while the click is being
        // answered would be missed.
        QSignalSpy closed(setup.window.get(), &Form1::closed);
        QVERIFY(click(item, QStringLiteral("Завершить")));
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 5000);
    }

    void ending_from_the_tray_ends_monitor_as_closing_its_window_does() {
        const test::temp_folder disk;
        taskstore::task_table table = task_due_at(disk, "10:30");
        // A date far ahead keeps any copy from starting, so nothing but the ending is under test.
        table.item(1).run_date = "01.01.2099";
        monitor_program monitor(table);
        QVERIFY(monitor.process.waitForStarted());
        const QString item = item_of(monitor.process.processId());
        QVERIFY(!item.isEmpty());
        QVERIFY(click(item, QStringLiteral("Завершить")));
        QTRY_COMPARE_WITH_TIMEOUT(monitor.process.state(), QProcess::NotRunning, 10000);
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(monitor.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(monitor.process.exitCode(), 0);
        // Read once the process has ended, when nothing more can be added to the journal.
        const std::vector<taskstore::journal_event> events = monitor.journal_events();
        // Calling back() on an empty vector is undefined, so this check has to come first.
        QVERIFY(!events.empty());
        QCOMPARE(events.back(), taskstore::journal_event::monitor_ended);
    }

    void a_hidden_monitor_shows_no_tray_icon_yet_notifies() {
        const test::temp_folder disk;
        const QString notices = QString::fromStdString((disk / "notices.txt").string());
        QProcess notification_service;
        // Runs on every way out, including a failed check, and before the process object it refers
        // to is destroyed.
        const auto stop_service = qScopeGuard([&] {
            notification_service.kill();
            notification_service.waitForFinished();
        });
        notification_service.start(QStringLiteral(NOTIFICATION_STAND_IN), {notices});
        QVERIFY(notification_service.waitForStarted());
        // The service must own its name before Monitor starts, or the notice could be sent with
        // nobody to take it.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     QStringLiteral("org.freedesktop.Notifications")),
                                 10000);
        // An item due this minute whose source is missing: its copy fails at start.
        if (QTime::currentTime().second() >= 50) {
            // Late in a minute the item could be past due before Monitor is up. At second 53 this
            // waits 61 - 53 = 8 s and lands about one second into the next minute; before second
            // 50 at least ten seconds are left.
            QTest::qWait((61 - QTime::currentTime().second()) * 1000);
        }
        taskstore::task_table table =
            task_due_at(disk, QTime::currentTime().toString(QStringLiteral("hh:mm")).toStdString());
        // Set before the table is saved, so Monitor starts hidden.
        table.invisible = 1;
        monitor_program monitor(table);
        QVERIFY(monitor.process.waitForStarted());

        // The stand-in makes the file before it writes the notice into it.
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(test::file_text(disk / "notices.txt"))
                                     .startsWith(QStringLiteral("Telmaris")),
                                 20000);
        // The tray icon would have come before the copy's end; give it a moment more.
        QTest::qWait(1000);
        // A process that had ended would have no items either, so the check below counts only
        // while Monitor runs.
        QCOMPARE(monitor.process.state(), QProcess::Running);
        QVERIFY(items_of(monitor.process.processId()).isEmpty());
    }

    // Run alone, with no watcher on the bus: the desktop has no tray.
    void without_a_tray_the_window_is_all() {
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(watcher_service));
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        tray_setup setup;
        setup.start();
        QVERIFY(setup.tray->system_icon() == nullptr);
        setup.window->showMinimized();
        QTest::qWait(200);
        QVERIFY(setup.window->isVisible());
    }

    // Run alone too. At login Monitor often starts before the panel: its icon comes with the
    // tray, goes with it, and comes back with the next one.
    void a_tray_that_comes_later_gets_the_icon() {
        const test::temp_folder disk;
        taskstore::task_table table = task_due_at(disk, "10:30");
        table.item(1).run_date = "01.01.2099";
        monitor_program monitor(table);
        QVERIFY(monitor.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.journal_events().empty(), 10000);
        // Its window and tray made, with no tray on the desktop.
        QTest::qWait(500);
        QVERIFY(items_of(monitor.process.processId()).isEmpty());

        start_watcher();
        const QString first = item_of(monitor.process.processId());
        QVERIFY(!first.isEmpty());
        QCOMPARE(item_property(first, "Status").toString(), QStringLiteral("Active"));

        stop_watcher();
        QTRY_VERIFY_WITH_TIMEOUT(!item_property(first, "Status").isValid(), 10000);
        QCOMPARE(monitor.process.state(), QProcess::Running);

        start_watcher();
        const QString again = item_of(monitor.process.processId());
        QVERIFY(!again.isEmpty());
        QVERIFY(tooltip_of(again).startsWith(QStringLiteral("Программа находится")));
        QCOMPARE(monitor.process.state(), QProcess::Running);
        stop_watcher();
    }

    // Run alone too: an X desktop's tray (a panel's, as tint2's) that comes after Monitor is
    // asked to dock its icon, and the next one after it went is asked again.
    void an_x_tray_that_comes_later_docks_the_icon() {
        const test::temp_folder disk;
        taskstore::task_table table = task_due_at(disk, "10:30");
        table.item(1).run_date = "01.01.2099";
        monitor_program monitor(table);
        QVERIFY(monitor.process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.journal_events().empty(), 10000);
        QTest::qWait(500);
        for (const char* name : {"first.txt", "second.txt"}) {
            const std::filesystem::path docked = disk / name;
            QProcess tray;
            tray.start(QStringLiteral(XEMBED_TRAY_STAND_IN),
                       {QString::fromStdString(docked.string())});
            QVERIFY(tray.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(test::file_text(docked).starts_with("dock "), 10000);
            tray.kill();
            tray.waitForFinished();
            QCOMPARE(monitor.process.state(), QProcess::Running);
        }
    }

    // A window minimised into a tray that then goes is shown again: nothing else reaches it.
    void a_tray_that_goes_gives_the_window_back() {
        tray_setup setup;
        setup.start();
        setup.tray.reset();
        auto watch = std::make_unique<told_tray>(true);
        told_tray& tray = *watch;
        setup.tray = std::make_unique<tray_icon>(*setup.session, *setup.window, std::move(watch));
        QVERIFY(setup.tray->system_icon() != nullptr);
        setup.window->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!setup.window->isVisible(), 5000);

        QSignalSpy changed(setup.tray.get(), &tray_icon::icon_changed);
        tray.set_present(false);
        QVERIFY(setup.tray->system_icon() == nullptr);
        QCOMPARE(changed.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(setup.window->isVisible(), 5000);
        // With no tray a minimised window stays where it can be found.
        setup.window->showMinimized();
        QTest::qWait(200);
        QVERIFY(setup.window->isVisible());
    }

private:
    QProcess watcher_;
};

} // namespace telmaris::monitor

// With Qt Widgets in use this main creates a QApplication, which the windows and tray icons need.
// The moc file is included below because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(telmaris::monitor::tst_tray_icon)
#include "tst_tray_icon.moc"
