// Each destination's box for copies that share their unchanged files, driven as a user drives
// it: where it may be ticked, and its folder's line in options.ini written with the task's save.
#include "tests/config/form1_harness.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using telmaris::taskstore::task_item;
using telmaris::test::form1_harness;
using telmaris::test::item;

namespace {

task_item dated_folder() {
    task_item made = item("C:\\Docs", 2, "D:\\Backup\\");
    made.add_date1 = 1;
    made.dest2 = "E:\\Packed";
    made.add_date2 = 1;
    made.arc_on2 = 1;
    made.arc_cmd2 = "C:\\7-Zip\\7z.exe a";
    return made;
}

task_item dated_file() {
    task_item made = item("C:\\notes.txt", 1, "D:\\Backup\\");
    made.add_date1 = 1;
    return made;
}

} // namespace

class tst_form1_links : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_box_applies_only_to_dated_folder_copies();
    void the_box_is_saved_with_the_task_and_other_lines_stay();
};

void tst_form1_links::the_box_applies_only_to_dated_folder_copies() {
    form1_harness h;
    h.write_task({dated_folder(), dated_file()});
    h.start();
    auto* link1 = h.control<QCheckBox>("linkCheck1");
    auto* link2 = h.control<QCheckBox>("linkCheck2");
    QVERIFY(link1->isEnabled());
    QVERIFY2(!link2->isEnabled(), "an archive is one file: nothing to share");
    h.control<QCheckBox>("arcCheck2")->click();
    QVERIFY(link2->isEnabled());
    h.control<QLineEdit>("path2")->setText(QStringLiteral("rclone:nas:backup"));
    QVERIFY2(!link2->isEnabled(), "rclone makes a remote copy: nothing to link");
    h.control<QLineEdit>("path2")->setText(QStringLiteral("E:\\Packed"));
    QVERIFY(link2->isEnabled());
    h.control<QCheckBox>("dateCheck1")->click();
    QVERIFY2(!link1->isEnabled(), "without the date the copy replaces the one before");
    h.control<QLineEdit>("path2")->clear();
    QVERIFY2(!link2->isEnabled(), "no destination, no copies");

    h.control<QListWidget>("spisok")->setCurrentRow(1);
    QVERIFY2(!h.control<QCheckBox>("linkCheck1")->isEnabled(), "a file item");
}

void tst_form1_links::the_box_is_saved_with_the_task_and_other_lines_stay() {
    form1_harness h;
    h.write_task({dated_folder()});
    h.write_file("options.ini", "# mine\ncatch_up=1\n");
    h.start();
    auto* link1 = h.control<QCheckBox>("linkCheck1");
    QVERIFY(!link1->isChecked());
    link1->click();
    QVERIFY2(h.window->windowTitle().startsWith(QLatin1Char('*')), "a change not saved yet");
    QVERIFY(telmaris::test::file_text(h.folder / "options.ini") == "# mine\ncatch_up=1\n");
    h.click("save_task");
    QCOMPARE(QString::fromStdString(telmaris::test::options_lines(h.folder.path())),
             QStringLiteral("# mine\ncatch_up=1\nlink_unchanged=D:\\Backup\\\n"));
    QVERIFY(!h.window->windowTitle().startsWith(QLatin1Char('*')));

    // Another item's destination written another way is the same folder.
    form1_harness again;
    task_item other = dated_folder();
    other.dest1 = "d:\\backup";
    again.write_task({other});
    again.write_file("options.ini", telmaris::test::file_text(h.folder / "options.ini"));
    again.start();
    auto* shown = again.control<QCheckBox>("linkCheck1");
    QVERIFY(shown->isChecked());
    shown->click();
    again.click("save_task");
    QCOMPARE(QString::fromStdString(telmaris::test::options_lines(again.folder.path())),
             QStringLiteral("# mine\ncatch_up=1\n"));
}

QTEST_MAIN(tst_form1_links)
#include "tst_form1_links.moc"
