// Monitor's tray icon on Windows, as far as the system's tray lets a test see it: shown, with its
// menu, and the one icon that notices speak through.
#include "monitor/desktop_notifier.h"
#include "tests/monitor/tray_setup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <chrono>

namespace telmaris::monitor {

class tst_tray_icon_win : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void icon_shows_with_its_menu() {
        tray_setup setup;
        setup.start();
        QVERIFY(setup.tray != nullptr);
        QSystemTrayIcon* icon = setup.tray->system_icon();
        QVERIFY(icon->isVisible());
        QVERIFY(!icon->icon().isNull());
        QVERIFY(
            icon->toolTip().startsWith(QStringLiteral("Программа находится в режиме ожидания")));
        QStringList labels;
        for (const QAction* action : icon->contextMenu()->actions()) {
            if (!action->isSeparator()) {
                labels.append(action->text());
            }
        }
        QCOMPARE(
            labels,
            (QStringList{QStringLiteral("Открыть окно"), QStringLiteral("Перечитать задание"),
                         QStringLiteral("Остановить копирование"), QStringLiteral("Завершить")}));
        QVERIFY2(!setup.tray->stop_action->isEnabled(), "no copy runs to be stopped");

        setup.window->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!setup.window->isVisible(), 5000);
        setup.tray->open_action->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(setup.window->isVisible(), 5000);
        QSignalSpy closed(setup.window.get(), &Form1::closed);
        setup.tray->end_action->trigger();
        QCOMPARE(closed.size(), 1);
    }

    void notices_speak_through_the_tray_icon() {
        tray_setup setup;
        setup.start();
        QObject owner;
        const auto notifier = make_system_notifier(&owner);
        // A notice before the tray icon came has an icon of its own, gone once the tray's is used.
        notifier->show({"Telmaris: ошибка копирования", "Пункт 1 (C:\\docs): нет места"});
        QCOMPARE(owner.findChildren<QSystemTrayIcon*>().size(), 1);
        notifier->use_tray_icon(setup.tray->system_icon());
        QVERIFY(owner.findChildren<QSystemTrayIcon*>().isEmpty());
        notifier->show({"Telmaris: ошибка копирования", "Пункт 1 (C:\\docs): нет места"});
        QVERIFY(owner.findChildren<QSystemTrayIcon*>().isEmpty());
        QVERIFY(setup.tray->system_icon()->isVisible());
    }

    // A hidden Monitor has no tray icon: its balloon's icon, which has no menu, goes with it.
    void a_notice_without_the_tray_icon_leaves_no_icon_behind() {
        QObject owner;
        const auto notifier = make_system_notifier(&owner, std::chrono::milliseconds(200));
        notifier->show({"Telmaris: ошибка копирования", "Пункт 1 (C:\\docs): нет места"});
        QCOMPARE(owner.findChildren<QSystemTrayIcon*>().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(owner.findChildren<QSystemTrayIcon*>().isEmpty(), 5000);
        // A later notice shows again.
        notifier->show({"Telmaris: ошибка копирования", "Пункт 1 (C:\\docs): нет места"});
        QCOMPARE(owner.findChildren<QSystemTrayIcon*>().size(), 1);
        QVERIFY(owner.findChildren<QSystemTrayIcon*>().front()->isVisible());
    }
};

} // namespace telmaris::monitor

QTEST_MAIN(telmaris::monitor::tst_tray_icon_win)
#include "tst_tray_icon_win.moc"
