// The notifier against a stand-in notification service on a private session bus, as
// dbus-run-session gives one.
#include "monitor/desktop_notifier.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

class tst_desktop_notifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in the order declared, and this one needs the service name still
    // unowned.
    void without_a_service_nothing_blocks();
    void the_service_is_sent_the_notice();
};

void tst_desktop_notifier::without_a_service_nothing_blocks() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        QSKIP("no session bus: run under dbus-run-session");
    }
    // If a real service answered on this bus, the test would prove nothing about its absence.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.Notifications")));
    const auto notifier = telmaris::monitor::make_system_notifier(this);
    notifier->show({"Telmaris: ошибка копирования", "Пункт 1 (/docs): нет места"});
    // Gives pending events one pass, so that work queued by show() gets a chance to run.
    QCoreApplication::processEvents();
}

void tst_desktop_notifier::the_service_is_sent_the_notice() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        QSKIP("no session bus: run under dbus-run-session");
    }
    const telmaris::test::temp_folder folder;
    const QString out = QString::fromStdString((folder / "notices.txt").string());
    QProcess service;
    service.start(QStringLiteral(NOTIFICATION_STAND_IN), {out});
    QVERIFY(service.waitForStarted());
    // A started process isn't on the bus yet; a notice sent before the name is registered could
    // miss the service.
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("org.freedesktop.Notifications")),
                             10000);

    const auto notifier = telmaris::monitor::make_system_notifier(this);
    notifier->show({"Telmaris: ошибки копирования",
                    "Пункт 3 (/фото): нет места\nЕщё ошибок: 1 (подробно в runs.log)"});
    // The service writes the file from another process, so the text is polled for up to 10
    // seconds. Title and body lines come back joined by "|", with one line break at the end.
    QTRY_COMPARE_WITH_TIMEOUT(
        QString::fromStdString(telmaris::test::file_text(folder / "notices.txt")),
        QStringLiteral("Telmaris: ошибки копирования|Пункт 3 (/фото): нет "
                       "места|Ещё ошибок: 1 (подробно в runs.log)\n"),
        10000);
    // Ends the process before its QProcess is destroyed, which would otherwise warn that it is
    // still running.
    service.kill();
    service.waitForFinished();
}

QTEST_GUILESS_MAIN(tst_desktop_notifier)
#include "tst_desktop_notifier.moc"
