// Config and Monitor on one program folder at the same time: neither undoes the other's work.
#include "monitor/engine.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_file_error.h"
#include "tests/config/form1_harness.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>

using telmaris::taskstore::task_item;
using telmaris::taskstore::task_table;
using telmaris::test::form1_harness;

namespace {

// Monitor beside a Config window, on the window's program folder, at 10:30 on 8 April 2021.
struct runner_beside {
    explicit runner_beside(const form1_harness& h, telmaris::platform::platform_profile profile =
                                                       telmaris::platform::platform_profile::posix)
        : starter(h.folder.path()), runner(h.folder.path(), clock, starter, profile) {
        runner.load();
    }
    telmaris::test::fake_clock clock{{2021, 4, 8}, "10:30:00"};
    telmaris::test::fake_job_starter starter;
    telmaris::monitor::engine runner;
};

task_table on_disk(const form1_harness& h) {
    task_table loaded;
    telmaris::taskstore::load_task(h.folder.path(), loaded);
    return loaded;
}

} // namespace

class tst_side_by_side : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monitor_takes_in_a_save_before_it_writes();
    void config_keeps_the_progress_monitor_wrote();
    void the_ledger_follows_its_items_when_one_is_deleted();
    void a_job_that_ends_after_a_save_is_credited_to_its_item();
};

// Config adds an item and edits another while Monitor runs; Monitor's next write must not bring
// back its own older task, which with fewer item blocks would not even load.
void tst_side_by_side::monitor_takes_in_a_save_before_it_writes() {
    form1_harness h;
    h.write_task({telmaris::test::daily_folder_item("/src/a", "/dest", 2),
                  telmaris::test::daily_folder_item("/src/b", "/dest", 2)},
                 2);
    runner_beside monitor(h);
    h.start(telmaris::platform::platform_profile::posix);

    h.dialogs.folders = {QStringLiteral("/src/c")};
    h.click("add_folder");
    h.control<QLineEdit>("date1")->setText(QStringLiteral("10.04.2021"));
    h.click("save_task");
    h.control<QListWidget>("spisok")->setCurrentRow(0);
    h.control<QSpinBox>("UpDown1")->setValue(5);
    h.click("save_task");

    monitor.runner.tick();

    task_table saved;
    QVERIFY_THROWS_NO_EXCEPTION(saved = on_disk(h));
    QCOMPARE(saved.kolvo, 3);
    QCOMPARE(saved.item(1).keep1, 5);
    QCOMPARE(saved.item(3).source, std::string("/src/c"));
    QCOMPARE(saved.item(1).run_date, std::string("09.04.2021"));
}

// Monitor ran the item and counted the copy; a later save in Config, started before that, keeps
// both, unless the user typed a new date.
void tst_side_by_side::config_keeps_the_progress_monitor_wrote() {
    form1_harness h;
    h.write_task({telmaris::test::daily_folder_item("/src/a", "/dest", 3)}, 2);
    h.start(telmaris::platform::platform_profile::posix);
    runner_beside monitor(h);
    monitor.runner.tick();
    QCOMPARE(on_disk(h).item(1).made1, 1);

    h.click("save_task");
    QCOMPARE(on_disk(h).item(1).run_date, std::string("09.04.2021"));
    QCOMPARE(on_disk(h).item(1).made1, 1);
    QCOMPARE(h.control<QLineEdit>("date1")->text(), QStringLiteral("09.04.2021"));

    h.control<QLineEdit>("date1")->setText(QStringLiteral("20.04.2021"));
    h.click("save_task");
    QCOMPARE(on_disk(h).item(1).run_date, std::string("20.04.2021"));
    QCOMPARE(on_disk(h).item(1).made1, 1);
}

// Two items share a destination; Config deletes the first. The second item's rotation must take
// its own oldest copy, never one made for the deleted item, whose copies stay on the disk.
void tst_side_by_side::the_ledger_follows_its_items_when_one_is_deleted() {
    // The old copies are real folders, set aside for deletion: paths of this system.
    const auto profile = telmaris::platform::native_profile();
    const auto native = [](const std::filesystem::path& path) {
        return telmaris::platform::path_text(path);
    };
    form1_harness h;
    const telmaris::test::temp_folder disk;
    const std::string dest = native(disk / "dest");
    task_item first = telmaris::test::daily_folder_item(native(disk / "src" / "a"), dest, 2);
    task_item second = telmaris::test::daily_folder_item(native(disk / "src" / "b"), dest, 2);
    first.made1 = 2;
    second.made1 = 2;
    h.write_task({first, second}, 2);
    const std::string a1 = native(disk / "dest" / "a_06.04.2021");
    const std::string b1 = native(disk / "dest" / "b_06.04.2021");
    const std::string a2 = native(disk / "dest" / "a_07.04.2021");
    const std::string b2 = native(disk / "dest" / "b_07.04.2021");
    for (const std::string& copy : {a1, b1, a2, b2}) {
        std::filesystem::create_directories(telmaris::platform::to_path(copy));
    }
    QVERIFY(telmaris::taskstore::write_ledger(h.folder.path(),
                                              {{1, 1, a1}, {2, 1, b1}, {1, 1, a2}, {2, 1, b2}}));
    h.start(profile);

    h.control<QListWidget>("spisok")->setCurrentRow(0);
    h.click("del");
    h.click("save_task");

    runner_beside monitor(h, profile);
    monitor.runner.tick();

    QVERIFY(std::filesystem::exists(telmaris::platform::to_path(a1)));
    QVERIFY(std::filesystem::exists(telmaris::platform::to_path(a2)));
    QVERIFY(!std::filesystem::exists(telmaris::platform::to_path(b1)));
    QVERIFY(std::filesystem::exists(telmaris::platform::to_path(b2)));
    const auto ledger = telmaris::taskstore::read_ledger(h.folder.path());
    QVERIFY(ledger);
    QCOMPARE(*ledger, (telmaris::taskstore::copy_ledger{
                          {1, 1, b2}, {1, 1, native(disk / "dest" / "b_08.04.2021")}}));
}

// A copy still running when Config deletes the item before it is counted for the item it made,
// at its new index.
void tst_side_by_side::a_job_that_ends_after_a_save_is_credited_to_its_item() {
    form1_harness h;
    h.write_task({telmaris::test::daily_folder_item("/src/a", "/dest", 3),
                  telmaris::test::daily_folder_item("/src/b", "/dest", 3)},
                 2);
    runner_beside monitor(h);
    monitor.starter.next_state = telmaris::jobs::job_state::running;
    monitor.runner.tick();
    QCOMPARE(monitor.starter.jobs.size(), std::size_t{2});

    h.start(telmaris::platform::platform_profile::posix);
    h.control<QListWidget>("spisok")->setCurrentRow(0);
    h.click("del");
    h.click("save_task");

    monitor.starter.finish(1, telmaris::jobs::job_state::succeeded);
    monitor.runner.poll_jobs();

    const task_table saved = on_disk(h);
    QCOMPARE(saved.kolvo, 1);
    QCOMPARE(saved.item(1).source, std::string("/src/b"));
    QCOMPARE(saved.item(1).made1, 1);
    const auto ledger = telmaris::taskstore::read_ledger(h.folder.path());
    QVERIFY(ledger);
    QCOMPARE(*ledger, (telmaris::taskstore::copy_ledger{{1, 1, "/dest/b_08.04.2021"}}));
}

QTEST_MAIN(tst_side_by_side)
#include "tst_side_by_side.moc"
