// Config's start-up: what the window shows after loading the task files.
#include "config/qt_translation.h"
#include "platform/profile.h"
#include "tests/config/form1_harness.h"
#include "tests/support/whole_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using telmaris::taskstore::task_item;
using telmaris::test::form1_harness;
using telmaris::test::item;

// Starts Config's window over task files prepared in the harness's folder and compares what its
// controls show. Loading happens in `h.start()`, so each test writes its files, fonts or journal
// before that call. The `_data` functions supply rows to the tests of the same name, and the
// expected dates rest on the harness's clock, which reads 08.04.2021 09:05 until a test moves it.
// The translation test needs no window; it loads a translation into the application that all tests
// here share, and it runs last, as Qt Test keeps the order of declaration.
class tst_form1_startup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void window_and_date_label();
    void every_text_is_whole_data();
    void every_text_is_whole();
    void loading_stops_data();
    void loading_stops();
    void mode_buttons_data();
    void mode_buttons();
    void first_item_shown_data();
    void first_item_shown();
    void qt_speaks_russian();
};

void tst_form1_startup::window_and_date_label() {
    form1_harness h;
    h.start();
    QCOMPARE(h.window->windowTitle(), QStringLiteral("Telmaris-конфигуратор  v1.2"));
    // With the start-at-login box, the status line of the last copies and the Monitor's line.
    QCOMPARE(h.window->size(), QSize(607, 532));
    // Its size is fixed, so it offers no maximize button.
    QCOMPARE(h.window->minimumSize(), h.window->maximumSize());
    QVERIFY(h.window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!h.window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!h.window->windowIcon().isNull());
    // Its pictures, decoded only when first drawn, come at every size it lists.
    const QList<QSize> sides = h.window->windowIcon().availableSizes();
    QCOMPARE(sides.size(), 7);
    for (const QSize& side : sides) {
        QCOMPARE(h.window->windowIcon().pixmap(side).size(), side);
    }
    QVERIFY(!h.control<QToolButton>("Command1")->icon().isNull());
    // One label holds both parts, fourteen spaces between them, so the whole text is compared.
    QCOMPARE(h.control<QLabel>("DateLabel")->text(), QStringLiteral("  Сейчас:  08.04.2021") +
                                                         QString(14, QLatin1Char(' ')) +
                                                         QStringLiteral("09:05"));
    // The date and minute follow the clock while the window stays open, past midnight too.
    h.clock.set({2021, 4, 9}, "0:01:00");
    // The label is refreshed by the window itself, so the check waits with the event loop running.
    // The hour 0 of the clock must come out as two digits, 00:01.
    QTRY_COMPARE(h.control<QLabel>("DateLabel")->text(), QStringLiteral("  Сейчас:  09.04.2021") +
                                                             QString(14, QLatin1Char(' ')) +
                                                             QStringLiteral("00:01"));
    // Positions count from 0: the text at 6 is the seventh of the ten.
    QCOMPARE(h.control<QComboBox>("chastotaCombo2")->count(), 10);
    QCOMPARE(h.control<QComboBox>("chastotaCombo2")->itemText(6), QStringLiteral("кроме Cб и Вс"));
    // The calendar may be absent or merely hidden at start; either will do. `isVisibleTo` tells
    // whether it would show along with the window, which plain `isVisible` could not tell for a
    // window not shown.
    const auto* calendar = h.window->findChild<QWidget*>(QStringLiteral("MonthView1"));
    QVERIFY(calendar == nullptr || !calendar->isVisibleTo(h.window.get()));
}

// Run at 96 dpi and, by further entries in CMake, at 120 and 144: under each font the window
// grows as its texts ask, and none is cut.
void tst_form1_startup::every_text_is_whole_data() {
    QTest::addColumn<QString>("family");
    // The family doubles as the row's name, so a failure says under which font a text was cut.
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Noto Sans"}) {
        QTest::newRow(family) << QString::fromLatin1(family);
    }
}

void tst_form1_startup::every_text_is_whole() {
    QFETCH(QString, family);
    const QFont before = QApplication::font();
    // The font and its substitutions belong to the whole process. The guard is set before they are
    // changed, because a failed check leaves the function at once, and the next row or test would
    // otherwise run under this family.
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(before);
        QFont::removeSubstitutions(QStringLiteral("MS Sans Serif"));
    });
    QVERIFY2(telmaris::test::use_font_family(family),
             qPrintable(family + QStringLiteral(" is not installed")));
    // Built only after the font is set, so that the window is laid out under it from the
    // beginning.
    form1_harness h;
    // Fills the window with long and varied texts: Cyrillic paths, a second destination, a
    // two-digit count, a date and a time.
    task_item dated = item("C:\\Документы", 2, "D:\\Копии\\");
    dated.dest2 = "E:\\";
    dated.add_date1 = 1;
    dated.keep_all1 = 1;
    dated.keep1 = 30;
    dated.frequency = 1;
    dated.run_date = "28.03.2026";
    dated.run_time = "00:00";
    h.write_task({dated}, 2);
    // Written before the start, so that the status line has a failed copy to tell about, a text
    // long enough to need its second row.
    QVERIFY(h.append_journal({telmaris::taskstore::journal_event::job_failed, 1, 1, "C:\\Документы",
                              "D:\\Копии\\Документы_08.04.2021",
                              "the destination folder D:\\Копии\\ does not exist"}));
    h.start();
    // Shows that the item has reached the editor; otherwise the search below would measure empty
    // boxes and find nothing cut.
    QCOMPARE(h.control<QLineEdit>("copys1")->text(), QStringLiteral("30"));

    // Empty when every text fits; otherwise it serves as the failure message.
    const QString cut = telmaris::test::cut_texts(*h.window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // Under the font it was laid out for the window keeps its width; the long status line takes
    // a second row.
    const auto* status = h.control<QLabel>("copy_status");
    QVERIFY(status->height() >= 2 * status->fontMetrics().height());
    // Only this font at this resolution has a known width; in the other combinations the window
    // may grow, and the check for cut texts is what counts.
    if (family == QStringLiteral("DejaVu Sans") && h.window->logicalDpiY() == 96) {
        QCOMPARE(h.window->width(), 607);
    }
}

// A missing file fills today's date and minute; a count of 0 or any other failure does not.
void tst_form1_startup::loading_stops_data() {
    // `setup` picks the files to prepare, `entries` is the number of rows the list must reach,
    // `defaults` says whether the date and time boxes get the clock's present, and `path1` is the
    // text left in the first destination box.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<QString>("path1");

    QTest::newRow("no task files") << "none" << 0 << true << "";
    QTest::newRow("a count of 0") << "count 0" << 0 << false << "";
    // The items are read before the settings are missed: both rows stand in the list, and the date
    // and time are still filled in.
    QTest::newRow("settings.ini missing") << "no settings" << 2 << true << "";
    QTest::newRow("settings.ini malformed") << "bad settings" << 2 << false << "";
    // The file really holds 31 items; the list takes 30 and loading stops there.
    QTest::newRow("a count above 30") << "count 31" << 30 << false << "";
    // The frequency list has no position 12: the fill stops there, after the paths were set.
    QTest::newRow("a frequency the list lacks") << "frequency 12" << 2 << false << "D:\\";
}

// Stops the loading at a different point in each row, then checks how far it got: the rows in the
// list, the date and time, the editor, and which groups can be used.
void tst_form1_startup::loading_stops() {
    QFETCH(QString, setup);
    form1_harness h;
    if (setup == QStringLiteral("count 0")) {
        h.write_file("task.ini", "0\r\n");
    } else if (setup == QStringLiteral("count 31")) {
        // The file is written by hand: the count, then seven lines for each item, 1 + 31 × 7 = 218
        // lines in all. The count thus agrees with the contents, and nothing but its size is out
        // of the ordinary.
        std::string lines = "31\r\n";
        for (int k = 1; k <= 31; ++k) {
            lines += "\"-\"\r\n\"C:\\f" + std::to_string(k) +
                     "\"\r\n2\r\n\"D:\\\"\r\n0\r\n\"\"\r\n0\r\n";
        }
        h.write_file("task.ini", lines);
    } else if (setup != QStringLiteral("none")) {
        // The remaining setups share two valid items; just the frequency of the first differs, 12
        // in one row and 0 in the others.
        task_item first = item("C:\\a.txt", 1, "D:\\");
        first.frequency = setup == QStringLiteral("frequency 12") ? 12 : 0;
        task_item second = item("C:\\b", 2, "E:\\");
        second.keep1 = 6;
        second.add_date1 = 1;
        h.write_task({first, second}, 2);
        // Done after `write_task`, so that the missing or malformed settings.ini is the state the
        // window finds.
        if (setup == QStringLiteral("no settings")) {
            std::filesystem::remove(h.folder / "settings.ini");
        } else if (setup == QStringLiteral("bad settings")) {
            h.write_file("settings.ini", "1\r\nnot a number\r\n");
        }
    }
    h.start();

    const auto* spisok = h.control<QListWidget>("spisok");
    QTEST(spisok->count(), "entries");
    // Where loading stops early no row is selected, even when the list has 2 or 30 of them.
    QCOMPARE(spisok->currentRow(), -1);
    QFETCH(bool, defaults);
    QCOMPARE(h.control<QLineEdit>("date1")->text(),
             defaults ? QStringLiteral("08.04.2021") : QString());
    QCOMPARE(h.control<QLineEdit>("time1")->text(), defaults ? QStringLiteral("09:05") : QString());
    // The editor's boxes stay as they were first built, and the mode is not locked.
    QTEST(h.control<QLineEdit>("path1")->text(), "path1");
    // The second item asks for 6 copies and the date; the value 1 and the unticked box show that
    // neither reached the editor.
    QCOMPARE(h.control<QSpinBox>("UpDown1")->value(), 1);
    QVERIFY(!h.control<QCheckBox>("dateCheck1")->isChecked());
    QVERIFY(h.control<QRadioButton>("modeOption1")->isChecked());
    // Asked relative to the frame, because with an empty list the frame itself is disabled and
    // `isEnabled` would then be false for both buttons, whatever their own state.
    auto* frame = h.control<QWidget>("Frame6");
    QVERIFY(h.control<QRadioButton>("modeOption1")->isEnabledTo(frame));
    QVERIFY(h.control<QRadioButton>("modeOption2")->isEnabledTo(frame));
    QVERIFY(!h.control<QWidget>("date1")->isEnabled());
    // With no item the editor has nothing to edit; the list's buttons stay.
    QFETCH(int, entries);
    // These follow the list and not the success of loading: disabled with 0 entries, enabled with
    // 2 or 30 even though loading stopped.
    for (const char* editor : {"Frame2", "Frame6", "show1"}) {
        QCOMPARE(h.control<QWidget>(editor)->isEnabled(), entries != 0);
    }
    QVERIFY(h.control<QWidget>("add_file")->isEnabled());
}

void tst_form1_startup::mode_buttons_data() {
    // `mode` and `items` go into the files; the other three columns are the state expected of the
    // two mode buttons.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("once_selected");
    QTest::addColumn<bool>("once_enabled");
    QTest::addColumn<bool>("scheduled_enabled");

    // With one item both buttons stay available. With more, only the selected one does: three
    // items in mode 1 disable the scheduled button, two items in mode 2 disable the other.
    QTest::newRow("mode 1, three items") << 1 << 3 << true << true << false;
    QTest::newRow("mode 1, one item") << 1 << 1 << true << true << true;
    QTest::newRow("mode 2, one item") << 2 << 1 << false << true << true;
    QTest::newRow("mode 2, two items") << 2 << 2 << false << false << true;
    // Any mode but 1 selects the scheduled button; 0 and 3 try both sides of the usual pair.
    QTest::newRow("mode 0 is scheduled") << 0 << 1 << false << true << true;
    QTest::newRow("mode 3 is scheduled") << 3 << 1 << false << true << true;
}

void tst_form1_startup::mode_buttons() {
    QFETCH(int, mode);
    QFETCH(int, items);
    QFETCH(bool, once_selected);
    form1_harness h;
    std::vector<task_item> task;
    for (int k = 1; k <= items; ++k) {
        task.push_back(item("C:\\f" + std::to_string(k), 2, "D:\\"));
    }
    h.write_task(task, static_cast<std::int16_t>(mode));
    h.start();

    QCOMPARE(h.control<QRadioButton>("modeOption1")->isChecked(), once_selected);
    QCOMPARE(h.control<QRadioButton>("modeOption2")->isChecked(), !once_selected);
    QTEST(h.control<QRadioButton>("modeOption1")->isEnabled(), "once_enabled");
    QTEST(h.control<QRadioButton>("modeOption2")->isEnabled(), "scheduled_enabled");
    // The schedule's fields go with the mode alone, whatever the number of items: disabled in mode
    // 1, enabled otherwise.
    for (const char* name :
         {"chastotaCombo2", "Label15", "date1", "time1", "Label16", "Label17", "Command1"}) {
        QCOMPARE(h.control<QWidget>(name)->isEnabled(), !once_selected);
    }
}

// Item 1 goes through the start-up's fill and then the selection rule; their triggers decide
// what the boxes show.
void tst_form1_startup::first_item_shown_data() {
    // The first three columns are written to the files; the last three are what the boxes make of
    // them.
    QTest::addColumn<int>("keep_all1");
    QTest::addColumn<int>("keep1");
    QTest::addColumn<int>("invisible");
    QTest::addColumn<bool>("date_ticked");
    QTest::addColumn<bool>("count_enabled");
    QTest::addColumn<bool>("hidden_ticked");

    QTest::newRow("keep 5 without the date") << 0 << 5 << 0 << false << true << false;
    // Keeping all copies ticks the date box and disables the count, but the 4 read from the file
    // stays visible in it.
    QTest::newRow("keep all with 4") << 1 << 4 << 0 << true << false << false;
    QTest::newRow("invisible 1") << 0 << 1 << 1 << false << true << true;
    // Only the value 1 ticks the box; 2 does not, so the setting is not read as merely nonzero.
    QTest::newRow("invisible 2") << 0 << 1 << 2 << false << true << false;
}

void tst_form1_startup::first_item_shown() {
    QFETCH(int, keep_all1);
    QFETCH(int, keep1);
    QFETCH(int, invisible);
    QFETCH(bool, count_enabled);
    form1_harness h;
    task_item first = item("C:\\Docs", 2, "D:\\Backup\\");
    first.keep_all1 = static_cast<std::int16_t>(keep_all1);
    first.keep1 = static_cast<std::int16_t>(keep1);
    // The second destination comes with an archive command but the test does not switch archiving
    // on for it, so below the command is shown in a disabled box.
    first.dest2 = "E:\\";
    first.arc_cmd2 = "C:\\7z.exe a";
    first.frequency = 8;
    first.run_date = "10.04.2021";
    first.run_time = "23:15";
    h.write_task({first, item("C:\\x.txt", 1)}, 2, static_cast<std::int16_t>(invisible));
    h.start();

    // Nothing in the test clicks the list: the start itself selects the first row, and the checks
    // below read that item.
    QCOMPARE(h.control<QListWidget>("spisok")->currentRow(), 0);
    QCOMPARE(h.control<QCheckBox>("allcopysCheck1")->isChecked(), keep_all1 == 1);
    QTEST(h.control<QCheckBox>("dateCheck1")->isChecked(), "date_ticked");
    QCOMPARE(h.control<QSpinBox>("UpDown1")->value(), keep1);
    QCOMPARE(h.control<QLineEdit>("copys1")->text(), QString::number(keep1));
    for (const char* name : {"UpDown1", "copys1", "label1"}) {
        QCOMPARE(h.control<QWidget>(name)->isEnabled(), count_enabled);
    }
    QTEST(h.control<QCheckBox>("show1")->isChecked(), "hidden_ticked");
    QCOMPARE(h.control<QLineEdit>("path1")->text(), QStringLiteral("D:\\Backup\\"));
    QCOMPARE(h.control<QLineEdit>("path2")->text(), QStringLiteral("E:\\"));
    QCOMPARE(h.control<QLineEdit>("arc2")->text(), QStringLiteral("C:\\7z.exe a"));
    QVERIFY(!h.control<QWidget>("arc2")->isEnabled());
    QCOMPARE(h.control<QComboBox>("chastotaCombo2")->currentText(), QStringLiteral("еженедельно"));
    QCOMPARE(h.control<QLineEdit>("date1")->text(), QStringLiteral("10.04.2021"));
    QCOMPARE(h.control<QLineEdit>("time1")->text(), QStringLiteral("23:15"));
}

// Qt's own buttons and dialogs in the window's language: from the system's Qt, or from the
// copy the install puts beside the program.
void tst_form1_startup::qt_speaks_russian() {
    const QString cancel = QStringLiteral("Cancel");
    // Looked up anew at each call, so the same question can be put before and after a translation
    // is loaded. With none loaded, Qt gives back the source text.
    const auto translated = [&] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    QCOMPARE(translated(), cancel);

    // A folder without the file must give false and leave Qt's texts as they were.
    telmaris::test::temp_folder nowhere;
    QVERIFY(!telmaris::config::load_qt_translation(
        *QCoreApplication::instance(), {QString::fromStdString(nowhere.path().string())}));
    QCOMPARE(translated(), cancel);

    // The system's folder comes first and the one beside the program last; the tests below take
    // the file from the former to play the latter.
    const QStringList folders = telmaris::config::qt_translation_folders(QStringLiteral("/none"));
    QCOMPARE(folders.size(), 2);
    QCOMPARE(folders.back(), QStringLiteral("/none/translations"));
    const QString system_file = folders.front() + QStringLiteral("/qtbase_ru.qm");
    QVERIFY2(QFile::exists(system_file), "qt6-translations-l10n is not installed");

    telmaris::test::temp_folder program;
    std::filesystem::create_directory(program / "translations");
    QVERIFY(QFile::copy(system_file,
                        QString::fromStdString((program / "translations/qtbase_ru.qm").string())));
    // The first folder holds no translation, so success here shows that the search goes on to the
    // next one.
    QVERIFY(telmaris::config::load_qt_translation(
        *QCoreApplication::instance(),
        {QString::fromStdString(nowhere.path().string()),
         QString::fromStdString((program / "translations").string())}));
    QCOMPARE(translated(), QStringLiteral("Отмена"));
    // The file dialog's type column, which Qt fills from its icon provider.
    QCOMPARE(QFileIconProvider().type(QFileInfo(QString::fromStdString(program.path().string()))),
             telmaris::platform::native_profile() == telmaris::platform::platform_profile::windows
                 ? QStringLiteral("Папка с файлами")
                 : QStringLiteral("Папка"));
}

QTEST_MAIN(tst_form1_startup)
#include "tst_form1_startup.moc"
