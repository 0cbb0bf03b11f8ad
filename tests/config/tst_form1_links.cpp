// Each destination's box for copies that share their unchanged files, and its thinning by age,
// driven as a user drives them: where they apply, and their folder's lines in options.ini written
// with the task's save; the thinning dialog's preview of which recorded copies go.
#include "config/thinning_dialog.h"
#include "taskstore/copy_ledger.h"
#include "tests/config/form1_harness.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using telmaris::taskstore::task_item;
using telmaris::test::form1_harness;
using telmaris::test::item;

namespace {

// One item covers both cases: destination 1 makes a plain dated folder, while destination 2 is
// dated too but packed by an archiver command, so the same row can show one box enabled and the
// other not.
task_item dated_folder() {
    task_item made = item("C:\\Docs", 2, "D:\\Backup\\");
    made.add_date1 = 1;
    made.dest2 = "E:\\Packed";
    made.add_date2 = 1;
    made.arc_on2 = 1;
    made.arc_cmd2 = "C:\\7-Zip\\7z.exe a";
    return made;
}

// Dated like dated_folder's first destination, so when its box is disabled the date cannot be the
// cause.
task_item dated_file() {
    task_item made = item("C:\\notes.txt", 1, "D:\\Backup\\");
    made.add_date1 = 1;
    return made;
}

} // namespace

// The first three tests drive the whole window, with a new form1_harness for each task folder; the
// last builds the thinning dialog directly, because the window tests only see canned answers in
// its place.
class tst_form1_links : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_box_applies_only_to_dated_folder_copies();
    void the_box_is_saved_with_the_task_and_other_lines_stay();
    void thinning_is_offered_with_the_recorded_copies_and_saved_with_the_task();
    void the_thinning_dialog_shows_which_copies_its_rule_keeps();
};

// Each step changes one thing from a state where the box was just seen enabled, so a failure
// points at a single condition. Reordering the steps would lose that.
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
    // Restoring the path must bring the box back: it follows the current fields, and the checks
    // below need it enabled first.
    h.control<QLineEdit>("path2")->setText(QStringLiteral("E:\\Packed"));
    QVERIFY(link2->isEnabled());
    h.control<QCheckBox>("dateCheck1")->click();
    QVERIFY2(!link1->isEnabled(), "without the date the copy replaces the one before");
    h.control<QLineEdit>("path2")->clear();
    QVERIFY2(!link2->isEnabled(), "no destination, no copies");

    // Rows count from 0, so this is dated_file. Its own date is on, so the date unticked above for
    // the first item plays no part here.
    h.control<QListWidget>("spisok")->setCurrentRow(1);
    QVERIFY2(!h.control<QCheckBox>("linkCheck1")->isEnabled(), "a file item");
}

void tst_form1_links::the_box_is_saved_with_the_task_and_other_lines_stay() {
    form1_harness h;
    h.write_task({dated_folder()});
    // A remark and an unrelated setting are there to show that the save rewrites only the folder's
    // own line.
    h.write_file("options.ini", "# mine\ncatch_up=1\n");
    h.start();
    auto* link1 = h.control<QCheckBox>("linkCheck1");
    QVERIFY(!link1->isChecked());
    link1->click();
    QVERIFY2(h.window->windowTitle().startsWith(QLatin1Char('*')), "a change not saved yet");
    // Until the save the tick lives only in the window; the file must still match byte for byte.
    QVERIFY(telmaris::test::file_text(h.folder / "options.ini") == "# mine\ncatch_up=1\n");
    h.click("save_task");
    QCOMPARE(QString::fromStdString(telmaris::test::options_lines(h.folder.path())),
             QStringLiteral("# mine\ncatch_up=1\nlink_unchanged=D:\\Backup\\\n"));
    QVERIFY(!h.window->windowTitle().startsWith(QLatin1Char('*')));

    // Another item's destination written another way is the same folder.
    form1_harness again;
    // This spelling differs in case and lacks the final backslash, yet must match the line saved
    // for D:\Backup\. Unticking then has to remove that line although it is spelled differently
    // from dest1.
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

void tst_form1_links::thinning_is_offered_with_the_recorded_copies_and_saved_with_the_task() {
    using telmaris::config::recorded_copy;
    using telmaris::taskstore::thinning_rule;
    form1_harness h;
    h.write_task({dated_folder()});
    // Only three of the five records fit destination 1: the second is for destination 2 and the
    // third lies in another folder. The fourth fits despite its lower case and forward slashes,
    // and the last fits though its name has no date.
    h.write_file("past_copys.ini",
                 telmaris::taskstore::ledger_text({{1, 1, "D:\\Backup\\Docs_01.04.2021"},
                                                   {1, 2, "E:\\Packed\\Docs_01.04.2021.7z"},
                                                   {1, 1, "D:\\Elsewhere\\Docs_02.04.2021"},
                                                   {1, 1, "d:/backup/Docs_03.04.2021"},
                                                   {1, 1, "D:\\Backup\\Docs"}}));
    // Two numbers stand where a saved rule has four, so the line gives no rule; it must
    // nevertheless survive each save below.
    const std::string before = "# mine\nthin=D:\\Backup|7,4\n";
    h.write_file("options.ini", before);
    h.start();
    QVERIFY(h.control<QPushButton>("thin1")->isEnabled());

    // No answer is queued yet, which counts as cancelling: the offer is recorded but the task
    // stays unchanged.
    h.click("thin1");
    QVERIFY2(!h.window->windowTitle().startsWith(QLatin1Char('*')), "cancelled");
    QCOMPARE(h.dialogs.thinning_offered.size(), 1);
    QVERIFY2(!h.dialogs.thinning_offered[0].rule.has_value(), "a damaged line is no rule");
    const std::vector<recorded_copy> copies{{"Docs_01.04.2021", {{2021, 4, 1}}},
                                            {"Docs_03.04.2021", {{2021, 4, 3}}},
                                            {"Docs", std::nullopt}};
    QVERIFY2(h.dialogs.thinning_offered[0].copies == copies,
             "only this destination's copies, in its folder, under its names");

    // The queued answer is an optional: a value means thin by this rule, an empty one means
    // accepted with no thinning. The latter, used further down, is a change to save, unlike
    // cancelling.
    h.dialogs.thinning_choices.append(std::optional(thinning_rule{7, 4, 0, 0}));
    h.click("thin1");
    QVERIFY2(h.window->windowTitle().startsWith(QLatin1Char('*')), "a change not saved yet");
    QCOMPARE(telmaris::test::file_text(h.folder / "options.ini"), before);
    h.click("save_task");
    // The new line goes after the damaged one and takes the folder as dest1 spells it, with the
    // final backslash.
    QCOMPARE(telmaris::test::options_lines(h.folder.path()),
             before + "thin=D:\\Backup\\|7,4,0,0\n");
    QVERIFY(!h.window->windowTitle().startsWith(QLatin1Char('*')));

    h.dialogs.thinning_choices.append(std::optional<thinning_rule>());
    h.click("thin1");
    // The damaged line for the same folder comes first in the file, but must not hide the good
    // rule.
    QCOMPARE(h.dialogs.thinning_offered.back().rule, (thinning_rule{7, 4, 0, 0}));
    h.click("save_task");
    // Dropping the rule removes just the line the window wrote, so the text returns exactly to its
    // start.
    QCOMPARE(telmaris::test::options_lines(h.folder.path()), before);

    h.control<QCheckBox>("dateCheck1")->click();
    QVERIFY2(!h.control<QPushButton>("thin1")->isEnabled(), "without the date there is one copy");
}

void tst_form1_links::the_thinning_dialog_shows_which_copies_its_rule_keeps() {
    using telmaris::taskstore::thinning_rule;
    // Sunday 28 March 2021 ends its ISO week; the 30th and 4 April are of the next.
    telmaris::config::thinning_dialog dialog({thinning_rule{2, 2, 0, 0},
                                              {{"Docs_27.03.2021", {{2021, 3, 27}}},
                                               {"Docs_28.03.2021", {{2021, 3, 28}}},
                                               {"Docs_30.03.2021", {{2021, 3, 30}}},
                                               {"Docs_04.04.2021", {{2021, 4, 4}}}}});
    dialog.show();
    auto* preview = dialog.findChild<QListWidget*>(QStringLiteral("preview"));
    // findChild gives null when no child has that name and type; stop here, before the lambda
    // below uses the pointer.
    QVERIFY(preview != nullptr);
    const auto lines = [&] {
        QStringList texts;
        for (int k = 0; k < preview->count(); ++k) {
            texts.append(preview->item(k)->text());
        }
        return texts;
    };
    // With 2 days and 2 weeks, the newest days are 4 April and 30 March. The newest copy of each
    // week is 4 April and 28 March, so 4 April is kept for two reasons and 27 March for none.
    QCOMPARE(lines(), (QStringList{QStringLiteral("Docs_27.03.2021 — будет удалена"),
                                   QStringLiteral("Docs_28.03.2021 — останется: неделя"),
                                   QStringLiteral("Docs_30.03.2021 — останется: день"),
                                   QStringLiteral("Docs_04.04.2021 — останется: день / неделя")}));
    // The preview follows the rule as it is typed.
    dialog.findChild<QSpinBox*>(QStringLiteral("days"))->setValue(0);
    // With 0 days, 30 March loses its only reason, as 4 April is the newest of its week. One month
    // reaches only April, so 4 April gains the month and March gains nothing.
    dialog.findChild<QSpinBox*>(QStringLiteral("months"))->setValue(1);
    QCOMPARE(lines(), (QStringList{QStringLiteral("Docs_27.03.2021 — будет удалена"),
                                   QStringLiteral("Docs_28.03.2021 — останется: неделя"),
                                   QStringLiteral("Docs_30.03.2021 — будет удалена"),
                                   QStringLiteral("Docs_04.04.2021 — останется: неделя / месяц")}));
    // The weeks were never touched and keep the 2 given to the constructor.
    QCOMPARE(dialog.choice(), (thinning_rule{0, 2, 1, 0}));
    // Unticking overrides the numbers still in the boxes: there is no rule, and the preview shows
    // one line saying copies are kept by count.
    dialog.findChild<QCheckBox*>(QStringLiteral("thin"))->setChecked(false);
    QCOMPARE(dialog.choice(), std::nullopt);
    QCOMPARE(lines(), QStringList{QStringLiteral("Копии хранятся по количеству")});
}

// The widgets need the application object this main creates; the moc include after it is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(tst_form1_links)
#include "tst_form1_links.moc"
