// The item editor's rules, driven as a user drives them.
#include "config/qt_dialogs.h"
#include "tests/config/form1_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using telmaris::platform::platform_profile;
using telmaris::test::form1_harness;

namespace {

// Drives the item editor by clicks, keys and scripted dialogs, and checks how one control's change
// spreads to the others: retention boxes and count, archive box, mode and schedule, calendar,
// folder pickers. Controls are looked up by name, and those of a destination end in its digit, so
// name("path", '2') gives "path2" and one test body can serve both destinations. The retention
// tests turn a line of short steps into clicks and compare the outcome as one line of text. Tests
// that need focus or visibility show the window and wait for it first.
QByteArray name(const char* role, char d) {
    return QByteArray(role) + d;
}

// "all1+" ticks and "all1-" unticks allcopysCheck1 by a click, "date2-" the same for
// dateCheck2, "count1=7" turns UpDown1 to 7.
void run_step(const form1_harness& h, const QString& step) {
    // The destination is the character before '=' if there is one, else the last but one: '1' at
    // index 5 of "count1=7", '2' at index 4 of "date2-". It is therefore a single digit.
    const QByteArray text = step.toLatin1();
    const char d = text.at(text.indexOf('=') > 0 ? text.indexOf('=') - 1 : text.size() - 2);
    if (text.startsWith("count")) {
        // setValue changes the spinner directly, so its change handlers run just as they do for
        // its arrows; a value equal to the present one triggers nothing.
        h.control<QSpinBox>(name("UpDown", d))->setValue(text.mid(text.indexOf('=') + 1).toInt());
        return;
    }
    const char* box = text.startsWith("all") ? "allcopysCheck" : "dateCheck";
    auto* check = h.control<QCheckBox>(name(box, d));
    // A step names the state wanted, not a toggle: a box already in that state is left alone.
    // Otherwise a real click is made, so the handlers tied to clicking run too.
    if (check->isChecked() != text.endsWith('+')) {
        check->click();
    }
}

// One destination's retention controls as one line: its boxes, the count, its echo and whether
// the count group (label, spinner, echo) is enabled.
QString retention_state(const form1_harness& h, char d) {
    const auto tick = [](const QCheckBox* box) { return box->isChecked() ? '+' : '-'; };
    const bool label = h.control<QLabel>(name("label", d))->isEnabled();
    const bool spinner = h.control<QSpinBox>(name("UpDown", d))->isEnabled();
    const bool echo = h.control<QLineEdit>(name("copys", d))->isEnabled();
    // The three controls of the count are expected to go together; if one differs, "mixed" matches
    // no expected line and the test fails with that word in its output.
    const QString group = label == spinner && spinner == echo
                              ? QString(QLatin1Char(label ? '+' : '-'))
                              : QStringLiteral("mixed");
    return QStringLiteral("all%1 date%2 count=%3 echo=%4 group%5")
        .arg(QLatin1Char(tick(h.control<QCheckBox>(name("allcopysCheck", d)))))
        .arg(QLatin1Char(tick(h.control<QCheckBox>(name("dateCheck", d)))))
        .arg(h.control<QSpinBox>(name("UpDown", d))->value())
        .arg(h.control<QLineEdit>(name("copys", d))->text())
        .arg(group);
}

// The calendar's cell of the day `day` of the month it shows.
QPoint calendar_cell(QCalendarWidget* calendar, int day) {
    auto* view = calendar->findChild<QAbstractItemView*>();
    const QAbstractItemModel* model = view->model();
    // Row 0 holds the weekday names, so the search starts at row 1.
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // The grid also shows days of the neighbouring months, so a number can occur twice.
            // Stopping before row 4 suits days early in the month: for 3 in May 2021 it finds row
            // 2 and leaves out 3 June in row 6. A day that is only in later rows gives the null
            // point.
            if (model->data(index).toInt() == day && row < 4) {
                return view->visualRect(index).center();
            }
        }
    }
    return {};
}

} // namespace

class tst_form1_rules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void retention_chains_data();
    void retention_chains();
    void archive_box_keeps_the_command();
    void mode_enables_the_schedule_controls();
    void calendar_picks_the_run_date();
    void destination_folder_picker_data();
    void destination_folder_picker();
    void the_count_from_the_keyboard();
    void the_calendar_from_the_keyboard();
    void enter_presses_the_focused_button_data();
    void enter_presses_the_focused_button();
    void file_dialogs_open_near_the_field();
};

void tst_form1_rules::retention_chains_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected1");
    QTest::addColumn<QString>("expected2");
    // What a destination shows when no step reached it; rows use it to prove that the other
    // destination stayed as it was.
    const QString untouched = QStringLiteral("all- date- count=1 echo=1 group+");

    // The count of 7 ticks the date by itself, then keep-all sets the count back to 1 and disables
    // its group.
    QTest::newRow("keep all with the count at 7")
        << "count1=7 all1+"
        << "all+ date+ count=1 echo=1 group-" << untouched;
    // Unticking does not bring the 7 back, and the date stays ticked; only the group is enabled
    // again.
    QTest::newRow("keep all ticked, then unticked")
        << "count1=7 all1+ all1-"
        << "all- date+ count=1 echo=1 group+" << untouched;
    QTest::newRow("unticking the date unticks keep all")
        << "all1+ date1-"
        << "all- date- count=1 echo=1 group+" << untouched;
    QTest::newRow("a count above 1 ticks the date, lowering it does not untick")
        << "count2=2 count2=1" << untouched << "all- date+ count=1 echo=1 group+";
    // The count of 5 ticks the date first, so "date1-" really has a tick to remove; the count is
    // not lowered by that.
    QTest::newRow("the date may go with a count of 5")
        << "count1=5 date1-"
        << "all- date- count=5 echo=5 group+" << untouched;
    QTest::newRow("keep all at destination 2 leaves destination 1")
        << "count2=4 all2+" << untouched << "all+ date+ count=1 echo=1 group-";
    QTest::newRow("ticking the date alone changes nothing else")
        << "date1+"
        << "all- date+ count=1 echo=1 group+" << untouched;
}

void tst_form1_rules::retention_chains() {
    QFETCH(QString, steps);
    form1_harness h;
    h.start_with_a_new_item();
    // Steps run strictly in order on one window, and only the final state is compared, so a row
    // that cares about a state in between needs its own shorter list of steps.
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        run_step(h, step);
    }
    QTEST(retention_state(h, '1'), "expected1");
    QTEST(retention_state(h, '2'), "expected2");
}

void tst_form1_rules::archive_box_keeps_the_command() {
    form1_harness h;
    h.start_with_a_new_item();
    auto* arc1 = h.control<QLineEdit>("arc1");
    QVERIFY(!arc1->isEnabled());
    h.control<QCheckBox>("arcCheck1")->click();
    QVERIFY(arc1->isEnabled());
    // Typed only after the box enabled the field, so the text gets there as a user's would.
    QTest::keyClicks(arc1, QStringLiteral("C:\\RAR\\winrar.exe a -r"));
    h.control<QCheckBox>("arcCheck1")->click();
    QVERIFY(!arc1->isEnabled());
    // Unticking disables the field without clearing it, so ticking again would not cost the user
    // the command.
    QCOMPARE(arc1->text(), QStringLiteral("C:\\RAR\\winrar.exe a -r"));
    QVERIFY(!h.control<QLineEdit>("arc2")->isEnabled());
}

void tst_form1_rules::mode_enables_the_schedule_controls() {
    form1_harness h;
    h.start_with_a_new_item();
    const char* const schedule[] = {"chastotaCombo2", "Label15", "date1",   "time1",
                                    "Label16",        "Label17", "Command1"};
    // Scheduled comes first, so the click back to modeOption1 is a real change and its disabling
    // can be seen.
    h.control<QRadioButton>("modeOption2")->click();
    for (const char* control : schedule) {
        QVERIFY2(h.control<QWidget>(control)->isEnabled(), control);
    }
    h.control<QRadioButton>("modeOption1")->click();
    for (const char* control : schedule) {
        QVERIFY2(!h.control<QWidget>(control)->isEnabled(), control);
    }
    // The harness's today, still in the disabled box: switching the mode off does not empty the
    // date.
    QCOMPARE(h.control<QLineEdit>("date1")->text(), QStringLiteral("08.04.2021"));
}

void tst_form1_rules::calendar_picks_the_run_date() {
    form1_harness h;
    h.start_with_a_new_item();
    h.window->show();
    // isVisible is true only when the window itself is shown, and the mouse click further down
    // needs cells that are laid out.
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    h.control<QRadioButton>("modeOption2")->click();
    // Far from today on purpose: the calendar must open on the harness's 08.04.2021 whatever the
    // box says.
    h.control<QLineEdit>("date1")->setText(QStringLiteral("01.01.2030"));

    h.control<QToolButton>("Command1")->click();
    // Looked up after the click, since the calendar need not exist before its button is first
    // pressed.
    auto* calendar = h.control<QCalendarWidget>("MonthView1");
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2021, 4, 8));

    // Paging and a change of mode leave it open; a day clicked fills the disabled date box.
    calendar->showNextMonth();
    h.control<QRadioButton>("modeOption1")->click();
    QVERIFY(calendar->isVisible());
    QCOMPARE(h.control<QLineEdit>("date1")->text(), QStringLiteral("01.01.2030"));

    auto* view = calendar->findChild<QAbstractItemView*>();
    // The cell's position is in the viewport's coordinates, so the click goes to the viewport and
    // not to the calendar. The page is May by now, hence 03.05.2021.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, calendar_cell(calendar, 3));
    QCOMPARE(h.control<QLineEdit>("date1")->text(), QStringLiteral("03.05.2021"));
    QVERIFY(!calendar->isVisible());

    // modeOption1 disabled Command1, so the mode has to change back before the button can open the
    // calendar again.
    h.control<QRadioButton>("modeOption2")->click();
    h.control<QToolButton>("Command1")->click();
    QVERIFY(calendar->isVisible());
    // Today again, neither the 3 May just picked nor the page last shown.
    QCOMPARE(calendar->selectedDate(), QDate(2021, 4, 8));
}

void tst_form1_rules::destination_folder_picker_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("path");

    // The profile travels as an int because the column was added as int; the test casts it back.
    // Both path styles are thus tried on whichever system runs the test.
    const int windows = static_cast<int>(platform_profile::windows);
    const int posix = static_cast<int>(platform_profile::posix);
    // A picked path gets a closing separator of its profile unless it already ends in one, so a
    // root is not doubled. An empty pick means cancelled and leaves the old text.
    QTest::newRow("a drive's root") << windows << "D:\\"
                                    << "D:\\";
    QTest::newRow("a folder") << windows << "D:\\Backup"
                              << "D:\\Backup\\";
    QTest::newRow("cancelled") << windows << ""
                               << "kept";
    QTest::newRow("the posix root") << posix << "/"
                                    << "/";
    QTest::newRow("a posix folder") << posix << "/mnt/backup"
                                    << "/mnt/backup/";
}

void tst_form1_rules::destination_folder_picker() {
    QFETCH(int, profile);
    QFETCH(QString, picked);
    form1_harness h;
    h.start_with_a_new_item(static_cast<platform_profile>(profile));
    // Adding the new item opens a dialog too, so the count is taken here and only the increase is
    // checked.
    const int asked = h.dialogs.folders_asked;
    for (const char d : {'1', '2'}) {
        h.control<QLineEdit>(name("path", d))->setText(QStringLiteral("kept"));
        h.dialogs.folders = {picked};
        h.control<QPushButton>(name("add", d))->click();
        QTEST(h.control<QLineEdit>(name("path", d))->text(), "path");
    }
    // One dialog per button, the cancelled ones included.
    QCOMPARE(h.dialogs.folders_asked, asked + 2);
}

void tst_form1_rules::the_count_from_the_keyboard() {
    form1_harness h;
    h.start_with_a_new_item();
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    auto* copys1 = h.control<QLineEdit>("copys1");
    auto* spinner = h.control<QSpinBox>("UpDown1");
    // Focus is granted only in a shown, active window; without it the keys would test nothing a
    // user could do.
    copys1->setFocus();
    QVERIFY(copys1->hasFocus());

    // The arrow keys in the text box move the spinner, and going from 1 to 2 ticks the date as the
    // spinner's own arrows would.
    QTest::keyClick(copys1, Qt::Key_Up);
    QCOMPARE(spinner->value(), 2);
    QCOMPARE(copys1->text(), QStringLiteral("2"));
    QVERIFY(h.control<QCheckBox>("dateCheck1")->isChecked());
    QTest::keyClick(copys1, Qt::Key_Down);
    QCOMPARE(spinner->value(), 1);

    // Selected first, so that typing replaces the old count instead of adding digits to it.
    copys1->selectAll();
    QTest::keyClicks(copys1, QStringLiteral("15"));
    QCOMPARE(spinner->value(), 15);
    // Out of range is not taken, and the box shows the count again once left; a letter is not
    // even typed.
    copys1->selectAll();
    QTest::keyClicks(copys1, QStringLiteral("0"));
    QCOMPARE(spinner->value(), 15);
    // Return ends the editing: the refused "0" gives way to the count still held, 15.
    QTest::keyClick(copys1, Qt::Key_Return);
    QCOMPARE(copys1->text(), QStringLiteral("15"));
    QTest::keyClicks(copys1, QStringLiteral("x"));
    QCOMPARE(copys1->text(), QStringLiteral("15"));
}

void tst_form1_rules::the_calendar_from_the_keyboard() {
    form1_harness h;
    h.start_with_a_new_item();
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    h.control<QRadioButton>("modeOption2")->click();
    auto* date1 = h.control<QLineEdit>("date1");

    h.control<QToolButton>("Command1")->click();
    auto* calendar = h.control<QCalendarWidget>("MonthView1");
    QVERIFY(calendar->isVisible());
    QWidget* focused = QApplication::focusWidget();
    // Focus may lie on the calendar or on a widget inside it; either way the keys must reach the
    // calendar without a click.
    QVERIFY(focused != nullptr && (focused == calendar || calendar->isAncestorOf(focused)));
    // From the selected 8 April one day to the right is 9 April, and Return takes it, closes the
    // calendar and hands the focus back to the date box.
    QTest::keyClick(focused, Qt::Key_Right);
    QTest::keyClick(focused, Qt::Key_Return);
    QCOMPARE(date1->text(), QStringLiteral("09.04.2021"));
    QVERIFY(!calendar->isVisible());
    QCOMPARE(QApplication::focusWidget(), date1);

    h.control<QToolButton>("Command1")->click();
    QVERIFY(calendar->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(date1->text(), QStringLiteral("09.04.2021"));
    QCOMPARE(QApplication::focusWidget(), date1);
}

void tst_form1_rules::enter_presses_the_focused_button_data() {
    // "files" and "folders" are how many dialogs the key opens, not totals. Keys are written
    // int{...} because a row's values must have exactly the type of their column.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("calendar");

    QTest::newRow("Добавить файл") << "add_file" << int{Qt::Key_Return} << 1 << 0 << false;
    QTest::newRow("Добавить папку, keypad Enter")
        << "add_folder" << int{Qt::Key_Enter} << 0 << 1 << false;
    QTest::newRow("a destination's Добавить") << "add2" << int{Qt::Key_Return} << 0 << 1 << false;
    QTest::newRow("the calendar button") << "Command1" << int{Qt::Key_Return} << 0 << 0 << true;
    QTest::newRow("a text box presses nothing")
        << "path1" << int{Qt::Key_Return} << 0 << 0 << false;
}

void tst_form1_rules::enter_presses_the_focused_button() {
    QFETCH(QString, focused);
    QFETCH(int, key);
    form1_harness h;
    h.start_with_a_new_item();
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // Command1 is enabled only in scheduled mode, and a disabled widget cannot take the focus
    // checked below.
    h.control<QRadioButton>("modeOption2")->click();
    const int files = h.dialogs.files_asked;
    const int folders = h.dialogs.folders_asked;
    auto* widget = h.control<QWidget>(focused.toLatin1());
    widget->setFocus();
    QVERIFY(widget->hasFocus());

    QTest::keyClick(widget, static_cast<Qt::Key>(key));
    QTEST(h.dialogs.files_asked - files, "files");
    QTEST(h.dialogs.folders_asked - folders, "folders");
    // findChild may give null here, which counts as closed: in rows that never press Command1 the
    // calendar need not have been created.
    auto* calendar = h.window->findChild<QCalendarWidget*>(QStringLiteral("MonthView1"));
    QTEST(calendar != nullptr && calendar->isVisible(), "calendar");
}

// A file dialog opens in the folder its field names, else at home.
void tst_form1_rules::file_dialogs_open_near_the_field() {
    const telmaris::test::temp_folder disk;
    std::filesystem::create_directories(disk / "backup");
    telmaris::test::write_file(disk / "backup" / "notes.txt", "x");
    const QString backup = QDir(QString::fromStdString((disk / "backup").string())).absolutePath();
    const QString home = QDir::homePath();
    // An existing folder opens itself, a file or a name not yet made opens the folder it lies in,
    // and anything whose parent is missing as well falls back to home. A relative "backup" also
    // goes home, so the result does not depend on the working directory.
    const struct {
        QString near;
        QString opens;
    } cases[] = {
        {QString(), home},
        {backup, backup},
        {backup + QStringLiteral("/notes.txt"), backup},
        {backup + QStringLiteral("/not yet made"), backup},
        {backup + QStringLiteral("/gone/deeper"), home},
        {QStringLiteral("backup"), home},
    };
    for (const auto& c : cases) {
        QCOMPARE(telmaris::config::start_folder(QDir::toNativeSeparators(c.near)), c.opens);
    }

    form1_harness h;
    h.start_with_a_new_item();
    h.control<QLineEdit>("path2")->setText(QDir::toNativeSeparators(backup));
    h.control<QPushButton>("add2")->click();
    h.click("add_file");
    // Three dialogs in order: the one that added the new item, the destination's with its box's
    // text, and add_file, which has no field to start from.
    QCOMPARE(h.dialogs.nears,
             (QStringList{QString(), QDir::toNativeSeparators(backup), QString()}));
}

QTEST_MAIN(tst_form1_rules)
#include "tst_form1_rules.moc"
