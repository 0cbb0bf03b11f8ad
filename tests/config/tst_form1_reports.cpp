// "Отчёты…": the address Monitor reports its runs to, saved with the task; the dialog's test
// report, sent in the background, and its refusal of an address that cannot be used.
#include "config/report_dialog.h"
#include "tests/config/form1_harness.h"
#include "tests/support/http_recorder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using telmaris::config::report_choice;
using telmaris::test::form1_harness;

// Follows the report address from the main window into options.ini, then through the real dialog
// to a server. The first test queues answers in the harness's `report_choices` and reads from
// `reports_offered` what each opening was given. The second operates `report_dialog` itself
// against an `http_recorder`, so a request that should not have been sent would be seen.
class tst_form1_reports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_address_chosen_is_saved_with_the_task_and_offered_again();
    void the_dialog_checks_an_address_without_waiting_and_refuses_one_it_cannot_use();
};

void tst_form1_reports::the_address_chosen_is_saved_with_the_task_and_offered_again() {
    const QString url = QStringLiteral("https://hc.example/ping/3f2a");
    {
        form1_harness h;
        h.write_file("options.ini", "catch_up=1\n");
        h.start_with_a_new_item();
        h.control<QLineEdit>("path1")->setText(QStringLiteral("D:\\Backup"));
        // Saved first, so that the star in the title, checked from here on, can come only from the
        // reports dialog.
        h.click("save_task");
        QVERIFY(!h.window->windowTitle().startsWith(QLatin1Char('*')));
        // An empty answer is a dialog cancelled: it must not mark the task as changed.
        h.dialogs.report_choices.append(std::nullopt);
        h.click("reports");
        QVERIFY(!h.window->windowTitle().startsWith(QLatin1Char('*')));
        h.dialogs.report_choices.append(report_choice{url, true});
        h.click("reports");
        QCOMPARE(h.dialogs.reports_offered.front(), report_choice{});
        QVERIFY(h.window->windowTitle().startsWith(QLatin1Char('*')));
        h.click("save_task");
        QVERIFY(h.dialogs.messages.isEmpty());
        // The catch_up line that was there before must survive the save, and the ticked box
        // becomes report_start=1.
        QCOMPARE(telmaris::test::options_lines(h.folder.path()),
                 "catch_up=1\nskip_caches=C:\\Docs\nreport_url=" + url.toStdString() +
                     "\nreport_start=1\n");

        // Emptied, the address goes and so does what hung on it.
        h.dialogs.report_choices.append(report_choice{});
        h.click("reports");
        h.click("save_task");
        QCOMPARE(telmaris::test::options_lines(h.folder.path()),
                 std::string("catch_up=1\nskip_caches=C:\\Docs\n"));
    }
    form1_harness again;
    // With no report_start line the box must be offered unticked, hence the `false` below.
    again.write_file("options.ini", "report_url=" + url.toStdString() + "\n");
    again.start();
    again.click("reports");
    QCOMPARE(again.dialogs.reports_offered.front(), (report_choice{url, false}));
}

void tst_form1_reports::
    the_dialog_checks_an_address_without_waiting_and_refuses_one_it_cannot_use() {
    // The 300 ms the server takes leave time to see the button disabled and the sending text
    // shown.
    telmaris::test::http_recorder server("200 OK", std::chrono::milliseconds(300));
    telmaris::config::report_dialog dialog({});
    dialog.show();
    auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("address"));
    auto* check = dialog.findChild<QPushButton*>(QStringLiteral("check"));
    auto* answer = dialog.findChild<QLabel*>(QStringLiteral("answer"));
    QVERIFY(address && check && answer);

    // Without a scheme the address is refused twice: the check names what is missing and sends
    // nothing, and `accept` leaves the dialog open.
    address->setText(QStringLiteral("hc.example/ping"));
    check->click();
    QVERIFY(answer->text().contains(QStringLiteral("http://")));
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QVERIFY(server.requests().empty());

    address->setText(QString::fromStdString(server.url("/ping/секрет")));
    check->click();
    // The window is not held while the server takes its time.
    QVERIFY(!check->isEnabled());
    QCOMPARE(answer->text(), QStringLiteral("Отправляется проверочный отчёт…"));
    QTRY_COMPARE_WITH_TIMEOUT(answer->text(), QStringLiteral("адрес ответил: 200 OK"), 5000);
    QVERIFY(check->isEnabled());
    // Copied once, so the count and the contents are of the same moment; the count is compared
    // before `requests[0]` is read.
    const auto requests = server.requests();
    QCOMPARE(requests.size(), std::size_t{1});
    QCOMPARE(requests[0].method, std::string("POST"));
    QVERIFY(QString::fromStdString(requests[0].body)
                .startsWith(QStringLiteral("Проверка из Telmaris")));

    dialog.findChild<QCheckBox*>(QStringLiteral("start"))->setChecked(true);
    // The same call that was refused above now closes the dialog, and `choice` returns the address
    // as typed.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice(), (report_choice{address->text(), true}));
}

QTEST_MAIN(tst_form1_reports)
#include "tst_form1_reports.moc"
