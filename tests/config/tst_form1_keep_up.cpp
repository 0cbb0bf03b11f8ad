// Config's window keeping up with what other programs write to its folder while it is open.
#include "tests/config/form1_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <filesystem>

using telmaris::taskstore::journal_event;
using telmaris::taskstore::task_item;
using telmaris::taskstore::task_table;
using telmaris::test::form1_harness;
using telmaris::test::item;

namespace {

// Waits, handling the window's events meanwhile, until `done` holds; a generous deadline, for a
// loaded machine.
template <class Predicate> bool soon(Predicate done) {
    return QTest::qWaitFor(done, 30000);
}

task_item scheduled(const char* source) {
    task_item made = item(source, 2, "D:\\Backup\\");
    made.frequency = 1;
    made.run_date = "09.04.2021";
    made.run_time = "10:30";
    return made;
}

// What Monitor does after a copy: settings.ini rewritten from its own table, the dates moved on.
void monitor_moves_dates(const form1_harness& h,
                         const std::vector<std::pair<int, std::string>>& dates) {
    task_table moved = h.load_back();
    for (const auto& [k, date] : dates) {
        moved.item(k).run_date = date;
    }
    if (!telmaris::taskstore::write_settings(h.folder.path(), moved).ok()) {
        throw std::runtime_error("cannot write settings.ini");
    }
}

} // namespace

class tst_form1_keep_up : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_status_line_follows_the_journal_through_a_rotation();
    void the_date_box_follows_monitor_until_the_date_is_edited();
    void a_save_keeps_monitors_dates_but_the_users_own();
};

// Lines appended by another program, as Monitor or a runner appends them; then the journal
// rotated and a line appended to the new one after the window has found it.
void tst_form1_keep_up::the_status_line_follows_the_journal_through_a_rotation() {
    form1_harness h;
    task_item both = item("C:\\Docs", 2, "D:\\Backup\\");
    both.dest2 = "E:\\";
    h.write_task({both});
    h.start();
    const auto* status = h.control<QLabel>("copy_status");
    const auto changes = [&](const telmaris::taskstore::journal_entry& entry) {
        const QString before = status->text();
        return h.append_journal(entry) && soon([&] { return status->text() != before; });
    };

    QVERIFY(
        changes({journal_event::job_succeeded, 1, 1, "C:\\Docs", "D:\\Backup\\Docs", "took 1 s"}));
    std::filesystem::rename(h.folder / telmaris::taskstore::journal_file_name,
                            h.folder / telmaris::taskstore::older_journal_file_name);
    QVERIFY(changes({journal_event::job_succeeded, 1, 2, "C:\\Docs", "E:\\Docs", "took 1 s"}));
    QVERIFY(
        changes({journal_event::job_failed, 1, 1, "C:\\Docs", "D:\\Backup\\Docs", "disk full"}));
    QVERIFY(status->toolTip().contains(QStringLiteral("disk full")));
}

void tst_form1_keep_up::the_date_box_follows_monitor_until_the_date_is_edited() {
    form1_harness h;
    h.write_task({scheduled("C:\\a"), scheduled("C:\\b")}, 2);
    h.start();
    auto* date1 = h.control<QLineEdit>("date1");
    QCOMPARE(date1->text(), QStringLiteral("09.04.2021"));

    monitor_moves_dates(h, {{1, "10.04.2021"}});
    QVERIFY(soon([&] { return date1->text() == QStringLiteral("10.04.2021"); }));
    QVERIFY2(!h.window->windowTitle().startsWith(QLatin1Char('*')), "nothing was edited");

    date1->setText(QStringLiteral("30.04.2021"));
    monitor_moves_dates(h, {{1, "11.04.2021"}, {2, "10.04.2021"}});
    // Item 2's date, not shown, is taken in the same look at the files as item 1's.
    QVERIFY(soon([&] { return h.table().item(2).run_date == "10.04.2021"; }));
    QCOMPARE(date1->text(), QStringLiteral("30.04.2021"));
    h.control<QListWidget>("spisok")->setCurrentRow(1);
    QCOMPARE(date1->text(), QStringLiteral("10.04.2021"));
}

// Monitor writes right before the save, before the window has looked: the save merges.
void tst_form1_keep_up::a_save_keeps_monitors_dates_but_the_users_own() {
    form1_harness h;
    h.write_task({scheduled("C:\\a"), scheduled("C:\\b"), scheduled("C:\\c")}, 2);
    h.start();
    auto* spisok = h.control<QListWidget>("spisok");
    spisok->setCurrentRow(1);
    h.control<QLineEdit>("time1")->setText(QStringLiteral("11:45"));
    spisok->setCurrentRow(2);
    h.control<QLineEdit>("date1")->setText(QStringLiteral("30.04.2021"));
    monitor_moves_dates(h, {{1, "10.04.2021"}, {2, "10.04.2021"}, {3, "10.04.2021"}});

    h.click("save_task");
    QVERIFY2(h.dialogs.messages.isEmpty(), qPrintable(h.dialogs.messages.join(QLatin1Char('\n'))));
    const task_table saved = h.load_back();
    QCOMPARE(saved.item(1).run_date, std::string("10.04.2021"));
    QCOMPARE(saved.item(2).run_date, std::string("10.04.2021"));
    QCOMPARE(saved.item(2).run_time, std::string("11:45"));
    QCOMPARE(saved.item(3).run_date, std::string("30.04.2021"));
    QCOMPARE(h.control<QLineEdit>("date1")->text(), QStringLiteral("30.04.2021"));
}

QTEST_MAIN(tst_form1_keep_up)
#include "tst_form1_keep_up.moc"
