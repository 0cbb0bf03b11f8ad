// The catch-up box: enabled in scheduled mode, read from options.ini and saved there with the task;
// what is told of catching up, and of the Monitor that would.
#include "taskstore/single_instance.h"
#include "tests/config/form1_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

using telmaris::taskstore::task_item;
using telmaris::test::form1_harness;
using telmaris::test::item;

namespace {

std::string options_text(const form1_harness& h) {
    return telmaris::test::options_lines(h.folder.path());
}

} // namespace

// Each test builds its own form1_harness, so folder, window and dialogs start afresh and the order
// of the tests does not matter.
class tst_form1_catch_up : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_box_follows_the_mode_and_is_saved_with_the_task();
    void a_saved_option_is_ticked_at_start();
    void catching_up_is_promised_only_with_a_monitor_running();
};

void tst_form1_catch_up::the_box_follows_the_mode_and_is_saved_with_the_task() {
    form1_harness h;
    h.write_file("options.ini", "link_unchanged=C:\\Docs\n");
    h.start_with_a_new_item();
    auto* box = h.control<QCheckBox>("catch_up");
    QVERIFY(!box->isEnabled());
    // Mode 2 is the scheduled one; the click alone must enable the box, with no save in between.
    h.control<QRadioButton>("modeOption2")->click();
    QVERIFY(box->isEnabled());
    box->click();
    h.control<QLineEdit>("path1")->setText(QStringLiteral("D:\\Backup"));
    h.control<QComboBox>("chastotaCombo2")->setCurrentIndex(1);
    h.control<QLineEdit>("time1")->setText(QStringLiteral("10:30"));
    // A leading star in the title marks changes that are not saved yet.
    QVERIFY(h.window->windowTitle().startsWith(QLatin1Char('*')));
    // The save must keep the link_unchanged line that options.ini already held and add its own
    // lines after it.
    h.click("save_task");
    QVERIFY(h.dialogs.messages.isEmpty());
    // A new item leaves its caches out.
    QCOMPARE(options_text(h),
             std::string("link_unchanged=C:\\Docs\ncatch_up=1\nskip_caches=C:\\Docs\n"));
    h.control<QRadioButton>("modeOption1")->click();
    QVERIFY(!box->isEnabled());
}

void tst_form1_catch_up::a_saved_option_is_ticked_at_start() {
    form1_harness h;
    task_item daily = item("C:\\Docs", 2, "D:\\Backup\\");
    daily.frequency = 1;
    daily.run_date = "09.04.2021";
    daily.run_time = "10:30";
    // The second argument is the mode; with mode 2 on disk the box is enabled from the start.
    h.write_task({daily}, 2);
    h.write_file("options.ini", "catch_up=1\n");
    h.start();
    auto* box = h.control<QCheckBox>("catch_up");
    QVERIFY(box->isChecked());
    QVERIFY(box->isEnabled());
    // Ticking the box from options.ini at start must not count as an edit.
    QVERIFY(!h.window->windowTitle().startsWith(QLatin1Char('*')));
}

void tst_form1_catch_up::catching_up_is_promised_only_with_a_monitor_running() {
    namespace taskstore = telmaris::taskstore;
    form1_harness h;
    task_item daily = item("C:\\Docs", 2, "D:\\Backup\\");
    daily.frequency = 1;
    // The harness clock stands at 08.04.2021 09:05, so a daily run due on 07.04.2021 at 10:30 is
    // already missed.
    daily.run_date = "07.04.2021";
    daily.run_time = "10:30";
    h.write_task({daily}, 2);
    h.write_file("options.ini", "catch_up=1\n");
    h.start();
    auto* state = h.control<QLabel>("monitor_state");
    auto* status = h.control<QLabel>("copy_status");
    auto* end = h.control<QPushButton>("end_monitor");
    QCOMPARE(state->text(), QStringLiteral("Монитор не запущен"));
    // With the box ticked but no Monitor running, the missed copy is put off to the Monitor's next
    // start.
    QVERIFY(status->toolTip().contains(QStringLiteral(
        "Следующее: при запуске монитора — пропущенное 07.04.2021 10:30 будет наверстано")));
    QVERIFY(end->isHidden());

    // A Monitor without a window starts on the folder: its lock and its mark.
    const taskstore::instance_claim monitor =
        taskstore::claim_instance(h.folder.path(), taskstore::windowed_program::monitor);
    QVERIFY(monitor.lock);
    taskstore::mark_monitor_windowless(h.folder.path(), true);
    // The test does not notify the window of the claim, so the check is retried until the window
    // notices it by itself.
    QTRY_COMPARE(state->text(), QStringLiteral("Монитор работает (окно скрыто)"));
    QVERIFY(status->toolTip().contains(
        QStringLiteral("Следующее: сразу — пропущенное 07.04.2021 10:30 будет наверстано")));
    QVERIFY(!end->isHidden());
    // The click leaves an end request in the folder; the test then takes it in the Monitor's
    // place.
    end->click();
    QVERIFY(taskstore::take_end_request(h.folder.path()));
}

QTEST_MAIN(tst_form1_catch_up)
#include "tst_form1_catch_up.moc"
