// Config's item list: adding, selecting, deleting, saving, and running the selected item now.
#include "jobs/job_progress.h"
#include "taskstore/outcome_entry.h"
#include "tests/config/form1_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

using telmaris::jobs::command;
using telmaris::jobs::job_state;
using telmaris::jobs::window_style;
using telmaris::taskstore::task_item;
using telmaris::taskstore::task_table;
using telmaris::test::form1_harness;
using telmaris::test::item;

namespace {

// Three items whose settings tell them apart: a file, a folder and a file.
std::vector<task_item> three_items() {
    // The arguments are the source, its kind (1 for a file, 2 for a folder) and the first
    // destination.
    task_item first = item("C:\\a.txt", 1, "D:\\one\\");
    task_item second = item("C:\\Docs", 2, "D:\\two\\");
    // Only this item has a schedule, a keep count and an archiver command, so a mix-up with a
    // neighbour shows in a comparison.
    second.add_date1 = 1;
    second.keep1 = 3;
    second.frequency = 1;
    second.run_date = "09.04.2021";
    second.arc_cmd2 = "C:\\7z.exe a";
    task_item third = item("C:\\c.txt", 1, "D:\\three\\");
    third.made1 = 2;
    return {first, second, third};
}

// Reads the texts from the list widget, not from the table, so a test can check that what is shown
// and what is stored agree.
QStringList entries(const form1_harness& h) {
    QStringList texts;
    const auto* spisok = h.control<QListWidget>("spisok");
    for (int row = 0; row < spisok->count(); ++row) {
        texts.append(spisok->item(row)->text());
    }
    return texts;
}

} // namespace

// A test writes its files first and then calls start(), so that the window finds them; after that
// it works through the named controls. Answers to dialogs are queued in h.dialogs beforehand, and
// the jobs the window starts are looked up in h.starter. A slot ending in _data gives the rows for
// the slot of the same name, which Qt Test runs once for each row.
class tst_form1_items : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void first_item_added_after_a_fresh_start();
    void adding_keeps_the_shown_items_edits_with_it();
    void a_cancelled_dialog_adds_nothing();
    void second_item_locks_the_mode();
    void thirty_items_refuse_another();
    void deleting_the_first_of_three();
    void deleting_the_only_item_then_adding();
    void deleting_asks_first();
    void deleting_down_to_one_item_unlocks_the_mode();
    void a_ctrl_click_never_leaves_the_list_without_a_selection();
    void deleting_or_running_without_items();
    void switching_items_keeps_their_edits();
    void selection_turns_a_keep_count_of_0_into_1();
    void selection_ticks_the_date_when_the_count_changes();
    void saved_task_loads_back_in_both_programs();
    void saving_no_items_deletes_the_task_files();
    void failed_save_names_the_file();
    void run_now_data();
    void run_now();
    void run_now_uses_the_table_and_writes_nothing();
    void run_now_that_cannot_start_says_why_data();
    void run_now_that_cannot_start_says_why();
    void run_now_of_a_copy_being_made_says_so_data();
    void run_now_of_a_copy_being_made_says_so();
    void a_first_item_comes_before_its_destination();
    void a_run_now_copy_that_ends_failed_says_why_data();
    void a_run_now_copy_that_ends_failed_says_why();
    void the_status_line_tells_the_reason_in_russian();
    void the_status_line_follows_a_running_copy_and_stops_it();
};

void tst_form1_items::first_item_added_after_a_fresh_start() {
    form1_harness h;
    h.start();
    // The queued path is what the file dialog will return; it has to be set before the click that
    // opens the dialog.
    h.dialogs.files = {QStringLiteral("C:\\a.txt")};
    h.click("add_file");

    // The table counts its items from 1 while the list counts its rows from 0, so item(1) belongs
    // to row 0.
    QCOMPARE(h.table().kolvo, 1);
    QCOMPARE(h.table().item(1).source, "C:\\a.txt");
    QCOMPARE(h.table().item(1).kind, 1);
    QCOMPARE(entries(h), QStringList{QStringLiteral("C:\\a.txt")});
    QCOMPARE(h.control<QListWidget>("spisok")->currentRow(), 0);
    QCOMPARE(h.control<QComboBox>("chastotaCombo2")->currentText(), QStringLiteral("один раз"));
    // A new item is due from now on, not never.
    QCOMPARE(h.control<QLineEdit>("date1")->text(), QStringLiteral("08.04.2021"));
    QCOMPARE(h.control<QLineEdit>("time1")->text(), QStringLiteral("09:05"));
    // The second destination has no path yet, but its count already shows 1 and not 0.
    QCOMPARE(h.control<QSpinBox>("UpDown2")->value(), 1);
    QCOMPARE(h.control<QLineEdit>("copys2")->text(), QStringLiteral("1"));
    QVERIFY(!h.control<QCheckBox>("dateCheck1")->isChecked());
}

// The editor's values belong to the item it shows; adding takes nothing from them.
void tst_form1_items::adding_keeps_the_shown_items_edits_with_it() {
    form1_harness h;
    h.write_task(three_items());
    h.start();
    auto* spisok = h.control<QListWidget>("spisok");
    // Row 1 is item 2 of the table, the folder with a schedule.
    spisok->setCurrentRow(1);
    h.control<QLineEdit>("path1")->setText(QStringLiteral("X:\\edited"));
    h.dialogs.folders = {QStringLiteral("C:\\New")};
    h.click("add_folder");

    const task_table& table = h.table();
    QCOMPARE(table.kolvo, 4);
    // Item 3 was neither shown nor edited. It would differ here if the editor's values were
    // written to a wrong place while the new item is added.
    QCOMPARE(table.item(3), three_items()[2]);
    QCOMPARE(table.item(4).source, "C:\\New");
    QCOMPARE(table.item(4).kind, 2);
    // The new item is selected at once, and its empty destination replaces the edited path in the
    // editor.
    QCOMPARE(spisok->currentRow(), 3);
    QCOMPARE(h.control<QLineEdit>("path1")->text(), QString());
    // Going back to the row shows that the edit was stored with item 2 before the editor moved on
    // to the new item.
    spisok->setCurrentRow(1);
    QCOMPARE(h.control<QLineEdit>("path1")->text(), QStringLiteral("X:\\edited"));
}

void tst_form1_items::a_cancelled_dialog_adds_nothing() {
    form1_harness h;
    h.write_task(three_items());
    h.start();
    // The copy is taken before the selection moves, so the comparison below covers the selection
    // as well as the cancelled dialog.
    const task_table before = h.table();
    h.control<QListWidget>("spisok")->setCurrentRow(1);
    h.click("add_file");

    // No file was queued, so the dialog came back empty; the count shows that it was really opened
    // and that the click was not simply ignored.
    QCOMPARE(h.dialogs.files_asked, 1);
    QVERIFY(h.table() == before);
    QCOMPARE(entries(h).size(), 3);
}

void tst_form1_items::second_item_locks_the_mode() {
    form1_harness h;
    h.start();
    // Each click on add_file takes one path from this queue, so the three clicks below make items
    // 1, 2 and 3.
    h.dialogs.files = {QStringLiteral("C:\\a"), QStringLiteral("C:\\b"), QStringLiteral("C:\\c")};
    h.click("add_file");
    h.control<QRadioButton>("modeOption2")->click();
    // With one item the mode can still be changed either way.
    QVERIFY(h.control<QRadioButton>("modeOption1")->isEnabled());
    h.click("add_file");
    // From the second item on, the mode that is not chosen is disabled, while the chosen one stays
    // enabled and checked.
    QVERIFY(!h.control<QRadioButton>("modeOption1")->isEnabled());
    QVERIFY(h.control<QRadioButton>("modeOption2")->isEnabled());
    h.click("add_file");
    QVERIFY(!h.control<QRadioButton>("modeOption1")->isEnabled());
    QVERIFY(h.control<QRadioButton>("modeOption2")->isChecked());
}

void tst_form1_items::thirty_items_refuse_another() {
    form1_harness h;
    std::vector<task_item> full;
    // Thirty items fill the table, so the next one must be refused.
    for (int k = 1; k <= 30; ++k) {
        full.push_back(item("C:\\f" + std::to_string(k), 1, "D:\\" + std::to_string(k)));
    }
    h.write_task(full);
    h.start();
    const task_table before = h.table();
    h.dialogs.files = {QStringLiteral("C:\\one too many")};
    h.click("add_file");

    // The refusal comes before the file dialog: the queued path is never asked for, and the user
    // does not pick a file in vain.
    QCOMPARE(h.dialogs.files_asked, 0);
    QCOMPARE(h.dialogs.messages.size(), 1);
    QVERIFY(h.table() == before);
    QCOMPARE(entries(h).size(), 30);
}

void tst_form1_items::deleting_the_first_of_three() {
    form1_harness h;
    h.write_task(three_items());
    h.start();
    // No confirmation is queued here and the deletion still goes ahead, so in this harness an
    // unprepared question counts as agreed.
    h.click("del");

    QCOMPARE(entries(h), (QStringList{QStringLiteral("C:\\Docs"), QStringLiteral("C:\\c.txt")}));
    QCOMPARE(h.table().kolvo, 2);
    // The items behind the deleted one move up by one: the old item 2 is now item 1, with all its
    // settings.
    QCOMPARE(h.table().item(1), three_items()[1]);
    QCOMPARE(h.table().item(1).kind, 2);
    // The place freed at the end must be reset to a default item, or the old third item would
    // remain behind the count of 2.
    QVERIFY(h.table().item(3) == task_item{});
    QCOMPARE(h.control<QListWidget>("spisok")->currentRow(), 0);
    // The current row stays 0, but another item is there now, so the editor has to be filled
    // again.
    QCOMPARE(h.control<QLineEdit>("path1")->text(), QStringLiteral("D:\\two\\"));
    // Two items are left, which is still enough to keep the other mode locked.
    QVERIFY(!h.control<QRadioButton>("modeOption2")->isEnabled());
}

void tst_form1_items::deleting_down_to_one_item_unlocks_the_mode() {
    form1_harness h;
    // Two items in mode 2: the button of mode 1 starts out locked, and a single deletion is enough
    // to free it.
    h.write_task({three_items()[0], three_items()[1]}, 2);
    h.start();
    auto* once = h.control<QRadioButton>("modeOption1");
    const QString plain =
        QStringLiteral("Монитор загружается, выполняет копирование данных, затем выгружается");
    QVERIFY(!once->isEnabled());
    // The disabled button says why, and says it no more once it is enabled again.
    QCOMPARE(once->toolTip(),
             plain + QStringLiteral("\nРежим меняется, пока в задании не больше одного пункта"));
    h.click("del");
    QVERIFY(once->isEnabled());
    QCOMPARE(once->toolTip(), plain);
    QVERIFY(h.control<QRadioButton>("modeOption2")->isEnabled());
    // Unlocking leaves the choice alone: mode 2 is still the one in force.
    QVERIFY(h.control<QRadioButton>("modeOption2")->isChecked());
    QCOMPARE(h.control<QRadioButton>("modeOption2")->toolTip(),
             QStringLiteral("Монитор работает постоянно и выполняет задания по расписанию"));
}

void tst_form1_items::a_ctrl_click_never_leaves_the_list_without_a_selection() {
    form1_harness h;
    h.write_task(three_items());
    h.start();
    auto* spisok = h.control<QListWidget>("spisok");
    spisok->setCurrentRow(1);
    const QRect entry = spisok->visualItemRect(spisok->item(1));
    // The click goes to the viewport because visualItemRect gives viewport coordinates. In Qt a
    // Ctrl-click can switch a selected entry off, which would leave the editor showing an item
    // that the list no longer marks.
    QTest::mouseClick(spisok->viewport(), Qt::LeftButton, Qt::ControlModifier, entry.center());
    QCOMPARE(spisok->selectedItems().size(), 1);
    QCOMPARE(spisok->currentRow(), 1);
    QVERIFY(spisok->item(1)->isSelected());
}

void tst_form1_items::deleting_the_only_item_then_adding() {
    form1_harness h;
    task_item only = three_items()[2];
    // A count that no schedule or editor field in this test sets, so it can be traced into the
    // next item below.
    only.made2 = 5;
    h.write_task({only}, 2);
    h.write_file("past_copys.ini", "\"---------1---------\"\r\n");
    h.start();
    h.click("del");

    QVERIFY(entries(h).isEmpty());
    QCOMPARE(h.table().kolvo, 0);
    // Deleting the last item also removes the record of past copies at once, without waiting for a
    // save.
    QVERIFY(!h.has_file("past_copys.ini"));
    // The mode is no longer locked, though the editor waits, greyed, for the next item.
    auto* frame = h.control<QWidget>("Frame6");
    QVERIFY(!frame->isEnabled());
    // A child of a disabled frame reports itself disabled, so isEnabled() would tell nothing here.
    // isEnabledTo(frame) leaves the frame out and shows whether the button itself is locked.
    QVERIFY(h.control<QRadioButton>("modeOption1")->isEnabledTo(frame));
    QVERIFY(h.control<QRadioButton>("modeOption2")->isEnabledTo(frame));
    // The editor keeps the values of the deleted item, and the next item will start from them.
    QCOMPARE(h.control<QLineEdit>("path1")->text(), QStringLiteral("D:\\three\\"));

    h.dialogs.folders = {QStringLiteral("C:\\Next")};
    h.click("add_folder");
    QVERIFY(frame->isEnabled());
    // Apart from source, kind and schedule, the new item takes over everything from the deleted
    // one, the counts made1 = 2 and made2 = 5 included.
    task_item expected = only;
    expected.source = "C:\\Next";
    expected.kind = 2;
    // It had no schedule: the new item's starts now.
    expected.run_date = "08.04.2021";
    expected.run_time = "09:05";
    QCOMPARE(h.table().item(1), expected);
}

void tst_form1_items::deleting_asks_first() {
    form1_harness h;
    h.write_task(three_items());
    h.start();
    h.control<QListWidget>("spisok")->setCurrentRow(1);
    // The answers are used in order: the first click on del is refused, the second agreed to.
    h.dialogs.confirmations = {false, true};
    h.click("del");
    QCOMPARE(h.dialogs.questions,
             QStringList{QStringLiteral("Удалить путь «C:\\Docs» из задания?")});
    QCOMPARE(h.table().kolvo, 3);
    QCOMPARE(entries(h).size(), 3);
    // A refused deletion is no change, so the title gets no star.
    QVERIFY(!h.window->windowTitle().startsWith(QLatin1Char('*')));

    h.click("del");
    QCOMPARE(entries(h), (QStringList{QStringLiteral("C:\\a.txt"), QStringLiteral("C:\\c.txt")}));
    QVERIFY(h.window->windowTitle().startsWith(QLatin1Char('*')));
}

void tst_form1_items::deleting_or_running_without_items() {
    form1_harness h;
    h.start();
    h.click("del");
    h.click("Copy_now");
    // Each of the two buttons gives the message once, and no job is started.
    QCOMPARE(h.dialogs.messages,
             (QStringList{QStringLiteral("Нет заданий"), QStringLiteral("Нет заданий")}));
    QVERIFY(h.starter.jobs.empty());
}

void tst_form1_items::switching_items_keeps_their_edits() {
    form1_harness h;
    h.write_task(three_items());
    h.start();
    auto* spisok = h.control<QListWidget>("spisok");
    // Row 0 is shown after the start, so this edit belongs to item 1. It has to survive the trip
    // to row 1 and back.
    h.control<QLineEdit>("path1")->setText(QStringLiteral("X:\\edited"));
    spisok->setCurrentRow(1);
    QCOMPARE(h.control<QLineEdit>("path1")->text(), QStringLiteral("D:\\two\\"));
    h.control<QSpinBox>("UpDown1")->setValue(7);
    spisok->setCurrentRow(0);
    QCOMPARE(h.control<QLineEdit>("path1")->text(), QStringLiteral("X:\\edited"));
    // The save happens with item 3 shown, so the edits of items 1 and 2 can reach the files only
    // through the table.
    spisok->setCurrentRow(2);
    h.click("save_task");

    const task_table loaded = h.load_back();
    QCOMPARE(loaded.item(1).dest1, "X:\\edited");
    QCOMPARE(loaded.item(2).dest1, "D:\\two\\");
    QCOMPARE(loaded.item(2).keep1, 7);
    // Item 3 was shown and then saved without an edit; passing through the editor must not change
    // it.
    QCOMPARE(loaded.item(3), three_items()[2]);
    QVERIFY(h.dialogs.messages.isEmpty());
}

void tst_form1_items::selection_turns_a_keep_count_of_0_into_1() {
    form1_harness h;
    h.start();
    h.dialogs.files = {QStringLiteral("C:\\a"), QStringLiteral("C:\\b")};
    h.click("add_file");
    h.click("add_file");
    // Moving to row 0 makes the editor give up item 2, so its counts are settled in the table
    // before the save.
    h.control<QListWidget>("spisok")->setCurrentRow(0);
    h.click("save_task");

    const task_table loaded = h.load_back();
    QCOMPARE(loaded.kolvo, 2);
    QCOMPARE(loaded.item(2).keep1, 1);
    QCOMPARE(loaded.item(2).keep2, 1);
}

void tst_form1_items::selection_ticks_the_date_when_the_count_changes() {
    form1_harness h;
    task_item five = item("C:\\five", 2, "D:\\");
    five.keep1 = 5;
    // The three items differ in their first count: the second and the third both have 5, the first
    // does not. None of them has its date option set here.
    h.write_task({item("C:\\one", 2, "D:\\"), five, five});
    h.start();
    auto* spisok = h.control<QListWidget>("spisok");
    spisok->setCurrentRow(1);
    // Going from row 0 to row 1 changes the count to 5, and that change ticks the date, though the
    // item itself did not ask for it.
    QVERIFY(h.control<QCheckBox>("dateCheck1")->isChecked());
    spisok->setCurrentRow(2);
    // Going from row 1 to row 2 leaves the count at 5. Nothing changes, so the tick shows the
    // item's own setting, which is off.
    QVERIFY(!h.control<QCheckBox>("dateCheck1")->isChecked());
    QCOMPARE(h.control<QLineEdit>("copys1")->text(), QStringLiteral("5"));
}

void tst_form1_items::saved_task_loads_back_in_both_programs() {
    form1_harness h;
    h.start();
    h.dialogs.folders = {QStringLiteral("C:\\Docs")};
    h.click("add_folder");
    h.control<QRadioButton>("modeOption2")->click();
    h.control<QLineEdit>("path1")->setText(QStringLiteral("D:\\Backup"));
    // Raising the count also ticks the date of destination 1. The test never clicks dateCheck1,
    // yet add_date1 is expected to be 1 below.
    h.control<QSpinBox>("UpDown1")->setValue(3);
    // Keeping all copies brings the date with it for destination 2: add_date2 is expected to be 1
    // without a click of its own.
    h.control<QCheckBox>("allcopysCheck2")->click();
    h.control<QLineEdit>("path2")->setText(QStringLiteral("E:\\"));
    h.control<QCheckBox>("arcCheck2")->click();
    h.control<QLineEdit>("arc2")->setText(QStringLiteral("C:\\RAR\\winrar.exe a -r"));
    h.control<QComboBox>("chastotaCombo2")->setCurrentIndex(1);
    h.control<QLineEdit>("date1")->setText(QStringLiteral("09.04.2021"));
    h.control<QLineEdit>("time1")->setText(QStringLiteral("10:30"));
    // Ticking show1 is stored as invisible = 1.
    h.control<QCheckBox>("show1")->click();
    h.click("save_task");
    // Saved all the same; the one word is that the archiver is not on this machine.
    QCOMPARE(h.dialogs.messages,
             QStringList{QStringLiteral("Задание сохранено, но:\nПункт 1 «C:\\Docs», хранилище №2: "
                                        "архиватор не найден: «C:\\RAR\\winrar.exe».\nПока "
                                        "программы нет, эта копия не будет сделана. Если она на "
                                        "диске, который подключается позже, ничего менять не "
                                        "нужно.")});

    task_item expected;
    expected.source = "C:\\Docs";
    expected.kind = 2;
    // The path is stored as typed, without a backslash added at its end.
    expected.dest1 = "D:\\Backup";
    expected.add_date1 = 1;
    expected.keep1 = 3;
    expected.dest2 = "E:\\";
    expected.add_date2 = 1;
    expected.keep_all2 = 1;
    // The count of destination 2 was never touched; it is saved as 1, not 0.
    expected.keep2 = 1;
    expected.arc_cmd2 = "C:\\RAR\\winrar.exe a -r";
    expected.arc_on2 = 1;
    expected.frequency = 1;
    expected.run_date = "09.04.2021";
    expected.run_time = "10:30";

    const task_table editor = h.load_back();
    QCOMPARE(editor.kolvo, 1);
    QCOMPARE(editor.invisible, 1);
    QCOMPARE(editor.mode, 2);
    QCOMPARE(editor.item(1), expected);

    // The same files are read once more through load_task, which has to give the same item and
    // mode as the editor's way of loading.
    task_table runner;
    telmaris::taskstore::load_task(h.folder.path(), runner);
    QCOMPARE(runner.item(1), expected);
    QCOMPARE(runner.mode, 2);
}

void tst_form1_items::saving_no_items_deletes_the_task_files() {
    form1_harness h;
    h.write_task({item("C:\\a.txt", 1, "D:\\")});
    h.start();
    h.click("del");
    // With no items left, saving means removing the files that start() had read, and it does so
    // without a message.
    h.click("save_task");
    for (const char* file : {"task.ini", "settings.ini", "arc.ini"}) {
        QVERIFY2(!h.has_file(file), file);
    }
    QVERIFY(h.dialogs.messages.isEmpty());
}

void tst_form1_items::failed_save_names_the_file() {
    form1_harness h;
    h.start();
    h.dialogs.files = {QStringLiteral("C:\\a.txt")};
    h.click("add_file");
    // A folder in the way of arc.ini: that file cannot be written.
    std::filesystem::create_directory(h.folder / "arc.ini");
    h.click("save_task");

    // Only the file that could not be written is named, not the ones held back because of it.
    QCOMPARE(h.dialogs.messages, QStringList{QStringLiteral("Не удалось сохранить файл: arc.ini")});
    // The three files change together or not at all.
    QVERIFY(!h.has_file("task.ini"));
    QVERIFY(!h.has_file("settings.ini"));
    // What stood in the way is left as it was.
    QVERIFY(std::filesystem::is_directory(h.folder / "arc.ini"));
}

void tst_form1_items::run_now_data() {
    QTest::addColumn<QString>("dest1");
    QTest::addColumn<QString>("dest2");
    QTest::addColumn<QString>("arc_cmd1");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("jobs");

    // Each job's own staging name is written as STAGING: the runner makes that folder, xcopy fills
    // it.
    const QString xcopy1 = QStringLiteral("xcopy \"C:\\Docs\" \"D:\\Backup\\STAGING\" /e/y/k/r/h");
    // The destinations differ in how they are written, but \"D:\\Backup\" and \"D:\\Backup\\\"
    // must give the same command line; the separator is added only where it is needed.
    const QString xcopy2 = QStringLiteral("xcopy \"C:\\Docs\" \"E:\\STAGING\" /e/y/k/r/h");
    QTest::newRow("destination 1 only") << "D:\\Backup"
                                        << ""
                                        << "" << QStringList{xcopy1} << 1;
    QTest::newRow("both destinations") << "D:\\Backup\\"
                                       << "E:\\"
                                       << "" << QStringList{xcopy1, xcopy2} << 2;
    // An empty destination gives no job at all, so the only job goes to destination 2.
    QTest::newRow("an empty destination 1 is skipped") << ""
                                                       << "E:\\"
                                                       << "" << QStringList{xcopy2} << 1;
    // A console rar names its archive ".rar", as Monitor names it.
    QTest::newRow("rar.exe") << "D:\\Backup"
                             << ""
                             << "C:\\Tools\\rar.exe a"
                             << QStringList{QStringLiteral(
                                    "\"C:\\Tools\\rar.exe\" a "
                                    "\"D:\\Backup\\STAGING\\Docs.rar\" \"C:\\Docs\"")}
                             << 1;
    // The program path contains a space: the command has to be divided after winrar.exe, not at
    // the first space. The path is then quoted, and \"a -r\" stays in front of the archive name.
    QTest::newRow("winrar.exe") << "D:\\Backup"
                                << ""
                                << "C:\\Program Files\\winrar\\winrar.exe a -r"
                                << QStringList{QStringLiteral(
                                       "\"C:\\Program Files\\winrar\\winrar.exe\" a -r "
                                       "\"D:\\Backup\\STAGING\\Docs.rar\" \"C:\\Docs\"")}
                                << 1;
}

void tst_form1_items::run_now() {
    QFETCH(QString, dest1);
    QFETCH(QString, dest2);
    QFETCH(QString, arc_cmd1);
    QFETCH(QStringList, lines);
    form1_harness h;
    task_item docs = item("C:\\Docs", 2, dest1.toStdString());
    docs.dest2 = dest2.toStdString();
    docs.arc_cmd1 = arc_cmd1.toStdString();
    // The archiver is switched on only in the rows that give a command; the others copy with
    // xcopy.
    docs.arc_on1 = arc_cmd1.isEmpty() ? 0 : 1;
    h.write_task({item("C:\\other", 2, "F:\\"), docs});
    h.start();
    h.control<QListWidget>("spisok")->setCurrentRow(1);
    h.click("Copy_now");

    QStringList started;
    for (const auto& job : h.starter.jobs) {
        QCOMPARE(job.job.origin, telmaris::jobs::job_origin::run_now);
        for (const command& line : job.job.commands) {
            // On Windows a command is one whole command line, so it has a single argument that
            // holds program and parameters together.
            QCOMPARE(line.args.size(), std::size_t{1});
            // An xcopy runs hidden, while an archiver gets a minimized window.
            QCOMPARE(line.style,
                     arc_cmd1.isEmpty() ? window_style::hidden : window_style::minimized_focus);
            // The staging name is different for each job and cannot be written into the rows, so
            // it is replaced before the comparison.
            started.append(QString::fromStdString(line.args.front())
                               .replace(QString::fromStdString(job.job.staging_name(
                                            telmaris::platform::platform_profile::windows)),
                                        QStringLiteral("STAGING")));
        }
    }
    QCOMPARE(started, lines);
    // Counted apart from the lines, because one job may hold several commands.
    QTEST(static_cast<int>(h.starter.jobs.size()), "jobs");
}

void tst_form1_items::run_now_uses_the_table_and_writes_nothing() {
    form1_harness h;
    task_item docs = item("C:\\Docs", 2, "D:\\Backup");
    docs.made1 = 4;
    docs.run_date = "09.04.2021";
    h.write_task({docs}, 2);
    // The time is taken before the start, so neither starting the window nor running a copy may
    // touch settings.ini.
    const auto written = std::filesystem::last_write_time(h.folder / "settings.ini");
    h.start();
    // Typed, but neither saved nor taken over by changing the selection: the run must not use it.
    h.control<QLineEdit>("path1")->setText(QStringLiteral("X:\\not stored"));
    h.click("Copy_now");
    h.click("Copy_now");

    QCOMPARE(h.starter.jobs.size(), std::size_t{2});
    // The item has one destination, so job 1 is from the second click. It goes to
    // D:\\Backup\\Docs, from the table, not to the path in the editor.
    QCOMPARE(h.starter.jobs[1].job.copy_path, "D:\\Backup\\Docs");
    // A copy run by hand neither counts as a scheduled one nor moves the next date.
    QCOMPARE(h.table().item(1).made1, 4);
    QCOMPARE(h.table().item(1).run_date, "09.04.2021");
    QCOMPARE(std::filesystem::last_write_time(h.folder / "settings.ini"), written);
    QVERIFY(!h.has_file("past_copys.ini"));
    QVERIFY(h.window->isEnabled());
    QVERIFY(h.dialogs.messages.isEmpty());
}

// The column start_failure holds the program named as missing; when it is empty, the starter is
// not told to fail, and the refusal has to come from the destination itself.
void tst_form1_items::run_now_that_cannot_start_says_why_data() {
    QTest::addColumn<QString>("dest1");
    QTest::addColumn<QString>("start_failure");
    QTest::addColumn<QStringList>("lines");

    const QString lead = QStringLiteral("Не удалось начать копирование в хранилище ");
    // A refusal's own words are the refusal's; the message names the destination before them.
    QTest::newRow("a destination that is not a full path")
        << "Backup"
        << "" << QStringList{lead + QStringLiteral("№1 «Backup»: ")};
    QTest::newRow("a runner that cannot start")
        << "D:\\Backup\\"
        << "C:\\Telmaris\\job_runner.exe"
        << QStringList{lead + QStringLiteral("№1 «D:\\Backup\\»: нет программы копирования "
                                             "«C:\\Telmaris\\job_runner.exe»"),
                       lead + QStringLiteral("№2 «E:\\»: нет программы копирования "
                                             "«C:\\Telmaris\\job_runner.exe»")};
}

void tst_form1_items::run_now_that_cannot_start_says_why() {
    QFETCH(QString, dest1);
    QFETCH(QString, start_failure);
    QFETCH(QStringList, lines);
    form1_harness h;
    task_item docs = item("C:\\Docs", 2, dest1.toStdString());
    // Only the failing runner gets a second destination, so that its message must have one line
    // for each of the two.
    if (!start_failure.isEmpty()) {
        docs.dest2 = "E:\\";
    }
    h.write_task({docs});
    h.starter.start_failure = start_failure.toStdString();
    h.start();
    h.click("Copy_now");

    QCOMPARE(h.dialogs.messages.size(), 1);
    // All failures of one click are told in one message, a line for each destination, so the user
    // closes a single box.
    const QStringList told = h.dialogs.messages.front().split(QLatin1Char('\n'));
    // The sizes are compared first; QCOMPARE leaves the test on a mismatch, so the loop below
    // cannot read past the end of told.
    QCOMPARE(told.size(), lines.size());
    for (qsizetype k = 0; k < lines.size(); ++k) {
        QVERIFY2(told[k].startsWith(lines[k]), qPrintable(told[k]));
        // In the row with the incomplete path only the beginning of the line is given, so the text
        // must go on after it. The rows of the missing runner hold the full sentence and need no
        // more.
        QVERIFY2(told[k].size() > lines[k].size() || !start_failure.isEmpty(), "no reason given");
    }
}

// monitor_copies lists the folders being copied to by someone else, and twice asks for a second
// click in the same window. The column started holds the folders that the last click may still
// copy to.
void tst_form1_items::run_now_of_a_copy_being_made_says_so_data() {
    QTest::addColumn<QStringList>("monitor_copies");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("messages");

    const QString one = QStringLiteral("Пункт уже копируется в хранилище №1 «D:\\Backup\\»: "
                                       "второе копирование не начато");
    const QString two =
        QStringLiteral("Пункт уже копируется в хранилище №2 «E:\\»: второе копирование не начато");
    // The destinations are judged one by one: number 1 is refused, and number 2 is copied all the
    // same.
    QTest::newRow("Monitor copies it to destination 1")
        << QStringList{QStringLiteral("D:\\Backup\\")} << false
        << QStringList{QStringLiteral("E:\\")} << QStringList{one};
    QTest::newRow("Monitor copies it to both")
        << QStringList{QStringLiteral("D:\\Backup\\"), QStringLiteral("E:\\")} << false
        << QStringList{} << QStringList{one + QLatin1Char('\n') + two};
    // With no other program involved, the jobs of the first click must be enough to refuse the
    // second.
    QTest::newRow("this window's first run still runs")
        << QStringList{} << true << QStringList{} << QStringList{one + QLatin1Char('\n') + two};
    // The copy being made also has destination number 1, but it goes to D:\\Old\\. The folder
    // decides, not the number, so both destinations start.
    QTest::newRow("Monitor copies it to a folder no longer its destination")
        << QStringList{QStringLiteral("D:\\Old\\")} << false
        << QStringList{QStringLiteral("D:\\Backup\\"), QStringLiteral("E:\\")} << QStringList{};
}

// A copy of the item into a folder it is being copied to now, whoever copies it, would take the
// place of the one being made: it is not started, and the window says so.
void tst_form1_items::run_now_of_a_copy_being_made_says_so() {
    QFETCH(QStringList, monitor_copies);
    QFETCH(bool, twice);
    QFETCH(QStringList, started);
    form1_harness h;
    task_item docs = item("C:\\Docs", 2, "D:\\Backup\\");
    docs.dest2 = "E:\\";
    h.write_task({docs});
    // Monitor's runners hold their descriptions while they copy.
    std::vector<std::unique_ptr<telmaris::platform::held_description>> held;
    for (const QString& folder : monitor_copies) {
        telmaris::jobs::copy_job copy;
        copy.id = telmaris::jobs::new_job_id();
        copy.item = 1;
        copy.destination = folder == QStringLiteral("E:\\") ? 2 : 1;
        copy.source = docs.source;
        copy.destination_folder = folder.toStdString();
        copy.final_name = "Docs";
        copy.copy_path = copy.destination_folder + copy.final_name;
        // The folder for the descriptions is created before the first one is held in it.
        std::filesystem::create_directories(telmaris::jobs::jobs_folder_of(h.folder.path()));
        // The pointers go into a vector outside the loop, so that the descriptions are still held
        // when Copy_now is clicked.
        held.push_back(telmaris::jobs::hold_description(
            telmaris::jobs::jobs_folder_of(h.folder.path()), copy));
        QVERIFY(held.back() != nullptr);
    }
    // Jobs started from here on stay running; without this the second click of the \"twice\" row
    // would find nothing in its way.
    h.starter.next_state = job_state::running;
    h.start();
    h.click("Copy_now");
    // The index of the first job to look at: with two clicks the two jobs of the first one are
    // skipped, otherwise counting begins at 0.
    const std::size_t first_run = twice ? h.starter.jobs.size() : 0;
    if (twice) {
        QCOMPARE(first_run, std::size_t{2});
        // The first of the two clicks meets no copy in progress and must pass without a word.
        QVERIFY(h.dialogs.messages.isEmpty());
        h.click("Copy_now");
    }

    QStringList copied_to;
    for (std::size_t k = first_run; k < h.starter.jobs.size(); ++k) {
        copied_to.append(QString::fromStdString(h.starter.jobs[k].job.destination_folder));
    }
    QCOMPARE(copied_to, started);
    // The refused destinations share one message; where nothing is refused, the list is empty.
    QTEST(h.dialogs.messages, "messages");
}

// On a first start the editor waits for the first item; what is typed then is the item's.
void tst_form1_items::a_first_item_comes_before_its_destination() {
    form1_harness h;
    h.start();
    auto* path1 = h.control<QLineEdit>("path1");
    for (const char* waiting : {"path1", "UpDown1", "path2", "modeOption1", "show1"}) {
        QVERIFY2(!h.control<QWidget>(waiting)->isEnabled(), waiting);
    }
    // The two add buttons are the way out of the waiting state, so they stay enabled.
    QVERIFY(h.control<QWidget>("add_file")->isEnabled());
    QVERIFY(h.control<QWidget>("add_folder")->isEnabled());

    h.dialogs.folders = {QStringLiteral("C:\\Docs")};
    h.click("add_folder");
    QVERIFY(path1->isEnabled());
    path1->setText(QStringLiteral("D:\\Backup\\"));
    // No other item is selected in between, so the save itself has to take the path from the
    // editor into the table.
    h.click("save_task");
    QCOMPARE(h.load_back().item(1).dest1, "D:\\Backup\\");
}

void tst_form1_items::a_run_now_copy_that_ends_failed_says_why_data() {
    // The state travels through the table as an int and is cast back to job_state in the test.
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("messages");

    const QString lead = QStringLiteral("Копирование в хранилище №1 «D:\\Backup\\» не удалось: ");
    QTest::newRow("failed") << static_cast<int>(job_state::failed)
                            << QStringList{lead + QStringLiteral("программа «cp» завершилась с "
                                                                 "ошибкой (код 1): cp: ended so")};
    QTest::newRow("not started by its runner")
        << static_cast<int>(job_state::not_started)
        << QStringList{lead + QStringLiteral("не удалось запустить программу «cp» (ошибка "
                                             "системы: ended so)")};
    // A good end is not announced, and neither is a stop, which was somebody's wish and not a
    // failure.
    QTest::newRow("succeeded") << static_cast<int>(job_state::succeeded) << QStringList{};
    QTest::newRow("stopped") << static_cast<int>(job_state::stopped) << QStringList{};
}

// The window follows the copies it started until they end, and tells a failure once.
void tst_form1_items::a_run_now_copy_that_ends_failed_says_why() {
    QFETCH(int, state);
    form1_harness h;
    h.write_task({item("C:\\Docs", 2, "D:\\Backup\\")});
    // The job must still be running when the click returns, so that its end comes later and has to
    // be noticed by the window.
    h.starter.next_state = job_state::running;
    h.start();
    h.click("Copy_now");
    // The timer is found by its type alone, so the test relies on the window giving this one when
    // asked for a QTimer child.
    auto* watch = h.window->findChild<QTimer*>();
    QVERIFY(watch != nullptr && watch->isActive());
    QVERIFY(h.dialogs.messages.isEmpty());

    h.starter.finish(0, static_cast<job_state>(state));
    // The timer stops once no started copy is left to follow. Waiting for that first makes sure
    // that the message, if there is one, has been given before it is compared.
    QTRY_VERIFY_WITH_TIMEOUT(!watch->isActive(), 10000);
    QTEST(h.dialogs.messages, "messages");
}

// The runner journals a failure in its kind and fields; the status line and its tooltip tell it in
// Russian, the path as written.
void tst_form1_items::the_status_line_tells_the_reason_in_russian() {
    form1_harness h;
    task_item docs = item("C:\\Документы", 2, "D:\\Копии\\");
    docs.dest2 = "E:\\Архив\\";
    h.write_task({docs});
    // The first destination's copy succeeded, the second's failed.
    QVERIFY(h.append_journal({telmaris::taskstore::journal_event::job_succeeded, 1, 1, docs.source,
                              "D:\\Копии\\Документы", "took 1 s"}));
    // The outcome carries both an English sentence and the kind with its folder field. The tooltip
    // checked below must be built from the latter, since the sentence appears nowhere in it.
    telmaris::jobs::job_outcome failed;
    failed.job.item = 1;
    failed.job.destination = 2;
    failed.job.source = docs.source;
    failed.job.copy_path = "E:\\Архив\\Документы";
    failed.reason = {telmaris::jobs::reason_kind::destination_missing,
                     {{"folder", docs.dest2}},
                     "the destination folder E:\\Архив\\ does not exist"};
    // The entries are written with the harness clock and before the start, so the window finds
    // them there with the time 08.04.2021 09:05.
    telmaris::taskstore::run_journal(h.folder.path(), h.clock)
        .write_all(telmaris::taskstore::outcome_entries(failed));
    h.start();

    const auto* status = h.control<QLabel>("copy_status");
    // The tooltip is plain text with one line for each destination; the label below holds the same
    // words as markup.
    QCOMPARE(status->toolTip(),
             QStringLiteral("Копия 1: 08.04.2021 09:05 — успешно\nКопия 2: 08.04.2021 09:05 — "
                            "ошибка: папки хранилища «E:\\Архив\\» не существует"));
    // Only the failed destination's part is red, never the good copy's, in the window's own
    // font; the line wraps rather than cut a word, and shows whole.
    QVERIFY(status->styleSheet().isEmpty());
    QCOMPARE(status->font(), h.window->font());
    // Between the two parts stand five non-breaking spaces and one plain space: the gap stays wide
    // on one line, and the text can still break there.
    QCOMPARE(status->text(),
             QStringLiteral("Копия 1: 08.04.2021 09:05 — успешно&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; "
                            "<span style=\"color: #c00000;\">Копия 2: 08.04.2021 09:05 — "
                            "ошибка: папки хранилища «E:\\Архив\\» не существует</span>"));
    QVERIFY(status->wordWrap());
    // The height the wrapped text needs at the present width must fit into the label, or its last
    // line would be cut off.
    QVERIFY(status->heightForWidth(status->width()) <= status->height());
    QVERIFY(h.window->rect().contains(status->geometry()));
}

// A copy of the selected item, whoever started it, shows how far it is; its stop is offered only
// while it runs.
void tst_form1_items::the_status_line_follows_a_running_copy_and_stops_it() {
    form1_harness h;
    task_item both = item("C:\\Docs", 2, "D:\\Backup\\");
    both.dest2 = "E:\\";
    h.write_task({both});
    h.starter.next_state = job_state::running;
    h.start();
    auto* status = h.control<QLabel>("copy_status");
    auto* stop = h.control<QPushButton>("stop_copy");
    // Nothing is being copied yet, so there is nothing to stop.
    QVERIFY(stop->isHidden());
    h.click("Copy_now");
    QCOMPARE(h.starter.jobs.size(), std::size_t{2});
    QTRY_VERIFY_WITH_TIMEOUT(!stop->isHidden(), 5000);
    // The text ends to the left of the button once the button is shown, so the two do not overlap.
    QVERIFY(status->geometry().right() < stop->geometry().left());

    // Progress is written only for the second job. The first has none, and its line therefore
    // still says that the files are being counted.
    const std::string id = h.starter.jobs[1].job.id;
    // Three of four files and 2 * 1024 * 1024 of 4 * 1024 * 1024 bytes: the tooltip shows them as
    // 2,0 of 4,0 МБ, with a decimal comma.
    QVERIFY(telmaris::jobs::write_progress(telmaris::jobs::jobs_folder_of(h.folder.path()), id,
                                           {3, 4, 2 * 1024 * 1024, 4 * 1024 * 1024, 1000, 1001}));
    QTRY_COMPARE_WITH_TIMEOUT(
        status->toolTip(),
        QStringLiteral(
            "Копия 1: подсчёт файлов\nКопия 2: скопировано 3 из 4 файлов, 2,0 из 4,0 МБ"),
        5000);

    // One click has to reach both destinations, so the loop below looks for a stop request under
    // the id of each job.
    QTest::mouseClick(stop, Qt::LeftButton);
    for (const auto& job : h.starter.jobs) {
        QVERIFY(telmaris::jobs::stop_requested(telmaris::jobs::jobs_folder_of(h.folder.path()),
                                               job.job.id));
    }
    // Told at once, before the runners end.
    QCOMPARE(status->toolTip(),
             QStringLiteral("Копия 1: останавливается…\nКопия 2: останавливается…"));
    // Both jobs must end before the button may hide; with one still running there would be
    // something left to stop.
    h.starter.finish(0, job_state::stopped);
    h.starter.finish(1, job_state::stopped);
    QTRY_VERIFY_WITH_TIMEOUT(stop->isHidden(), 5000);
    // The progress file of the second job was written earlier; its numbers must not stay on show
    // once the copy has ended.
    QVERIFY(!status->toolTip().contains(QStringLiteral("скопировано")));
    // Stopping a copy on purpose brings up no failure message.
    QVERIFY(h.dialogs.messages.isEmpty());
}

// The macro supplies main(). The .moc file is included after it because a Q_OBJECT class defined
// in a .cpp file needs its generated code in the same file, behind the class.
QTEST_MAIN(tst_form1_items)
#include "tst_form1_items.moc"
