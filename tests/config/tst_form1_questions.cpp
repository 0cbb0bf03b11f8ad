// What Config's window tells and asks before it saves, deletes or closes.
#include "config/qt_dialogs.h"
#include "taskstore/options_file.h"
#include "tests/config/form1_harness.h"
#include "tests/support/files.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <functional>

using telmaris::config::unsaved_answer;
using telmaris::taskstore::task_item;
using telmaris::test::form1_harness;
using telmaris::test::item;

namespace {

// The date and time made here are in the shapes the messages below ask for (дд.мм.гггг and чч:мм),
// so an item passes the schedule check until a test overwrites one of its fields.
task_item scheduled(std::string source, std::string dest) {
    task_item made = item(std::move(source), 2, std::move(dest));
    made.frequency = 1;
    made.run_date = "09.04.2021";
    made.run_time = "10:30";
    return made;
}

// Closes the window as its close button does; true when it let itself be closed.
bool close_window(const form1_harness& h) {
    // The event starts out accepted, and a window that wants to stay open has to ignore it.
    // sendEvent delivers it at once, so the answer is there on return, and the window object stays
    // usable for the checks that follow.
    QCloseEvent event;
    QCoreApplication::sendEvent(h.window.get(), &event);
    return event.isAccepted();
}

} // namespace

// Each test builds its own form1_harness, so scripted answers, recorded messages and task files do
// not pass from one test to the next. A slot ending in _data fills the rows for the test of the
// same name, which then runs once per row.
class tst_form1_questions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt's file dialog keeps its columns' widths in the user's settings: these tests have their
    // own, empty.
    void initTestCase() {
        // QTest runs initTestCase before the other slots, so the variable is in place before the
        // pickers' test opens a file dialog.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings_.path().string()));
    }
    void a_schedule_that_cannot_run_is_not_saved_data();
    void a_schedule_that_cannot_run_is_not_saved();
    void run_once_saves_whatever_the_schedule_says();
    void wrong_text_shows_as_it_is_typed();
    void copies_on_one_path_are_saved_only_when_confirmed();
    void a_copy_into_its_own_source_is_not_saved_data();
    void a_copy_into_its_own_source_is_not_saved();
    void a_character_the_code_page_cannot_hold_is_named();
    void a_rule_that_cannot_be_read_is_named();
    void a_program_not_there_is_warned_of_and_the_task_saved();
    void the_title_marks_unsaved_changes();
    void closing_with_unsaved_changes_asks_data();
    void closing_with_unsaved_changes_asks();
    void closing_without_changes_asks_nothing();
    void message_boxes_carry_the_window_title();
    void the_pickers_columns_fit_their_texts();
    void a_long_path_in_a_message_box_is_shown_whole();

private:
    // A member rather than a local of initTestCase: it has to outlive that slot, as the
    // environment goes on naming its path through the later tests.
    telmaris::test::temp_folder settings_;
};

// The broken item is the second of two, so the expected lines say «Пункт 2» and its source C:\b.
// The "message" and "focused" columns hold what the save should tell and where it should leave the
// cursor.
void tst_form1_questions::a_schedule_that_cannot_run_is_not_saved_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");

    const QString date_line =
        QStringLiteral("Пункт 2 «C:\\b»: неверно указано поле дата «начиная с» (дд.мм.гггг).");
    const QString time_line =
        QStringLiteral("Пункт 2 «C:\\b»: неверно указано поле время запуска (чч:мм).");
    const QString tail =
        QStringLiteral("По расписанию такой пункт не выполнится никогда. Задание не сохранено.");
    // Puts the closing sentence after the faults found, one per line: the row with neither date
    // nor time expects three lines, the date's, the time's and the tail.
    const auto lines = [&](const QStringList& first) {
        return (first + QStringList{tail}).join(QLatin1Char('\n'));
    };
    // Hours and minutes are both out of range here, yet the field is reported once.
    QTest::newRow("hour 25") << "09.04.2021"
                             << "25:99" << lines({time_line}) << "time1";
    // A real time of day in the wrong shape: the hours need two digits, so 9:05 is refused where
    // 09:05 would do.
    QTest::newRow("one digit of hours") << "09.04.2021"
                                        << "9:05" << lines({time_line}) << "time1";
    // The right shape but no such day, so a check of the digits' pattern alone would let it
    // through.
    QTest::newRow("31 February") << "31.02.2021"
                                 << "10:30" << lines({date_line}) << "date1";
    // With two fields wrong both are named, the date first, and the focus goes to the first of
    // them.
    QTest::newRow("no date, no time") << ""
                                      << "" << lines({date_line, time_line}) << "date1";
}

// Spoils the second item, goes back to the first and saves. The save therefore has to check the
// items it holds, not just the one on show, and bring the user back to the faulty one.
void tst_form1_questions::a_schedule_that_cannot_run_is_not_saved() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, focused);
    form1_harness h;
    h.write_task({scheduled("C:\\a", "D:\\"), scheduled("C:\\b", "E:\\")}, 2);
    const std::string before = telmaris::test::file_text(h.folder / "settings.ini");
    h.start();
    h.window->show();
    // The focus is checked at the end, and QApplication::focusWidget() is null while no window of
    // the program is active, so the window has to be really on the screen here.
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // The fields edit the item selected in the list, so the row is chosen before the texts are
    // set.
    h.control<QListWidget>("spisok")->setCurrentRow(1);
    h.control<QLineEdit>("date1")->setText(date);
    h.control<QLineEdit>("time1")->setText(time);
    // Leaving the item makes the window keep its wrong texts, and gives the last checks something
    // to see: row 1 must be selected again by the save itself.
    h.control<QListWidget>("spisok")->setCurrentRow(0);
    h.click("save_task");

    QCOMPARE(h.dialogs.messages.size(), 1);
    // QTEST compares with the "message" column of the current row, which is why that column is not
    // fetched above.
    QTEST(h.dialogs.messages.front(), "message");
    QCOMPARE(h.dialogs.warnings, h.dialogs.messages); // a refusal, marked as one
    QCOMPARE(telmaris::test::file_text(h.folder / "settings.ini"), before);
    // The user is taken to the field to mend.
    QCOMPARE(h.control<QListWidget>("spisok")->currentRow(), 1);
    QCOMPARE(QApplication::focusWidget(), h.control<QWidget>(focused.toLatin1()));
}

// The 25:99 refused in the test above is accepted once modeOption1 is chosen, and it is written as
// typed, neither blanked nor mended.
void tst_form1_questions::run_once_saves_whatever_the_schedule_says() {
    form1_harness h;
    h.write_task({scheduled("C:\\a", "D:\\")}, 2);
    h.start();
    h.control<QLineEdit>("time1")->setText(QStringLiteral("25:99"));
    h.control<QRadioButton>("modeOption1")->click();
    h.click("save_task");
    QVERIFY(h.dialogs.messages.isEmpty());
    // Items are counted from 1 and list rows from 0: item(1) is the list's row 0.
    QCOMPARE(h.load_back().item(1).run_time, "25:99");
}

void tst_form1_questions::wrong_text_shows_as_it_is_typed() {
    form1_harness h;
    h.write_task({item("C:\\a", 2, "D:\\")});
    h.start();
    h.control<QRadioButton>("modeOption2")->click();
    auto* date1 = h.control<QLineEdit>("date1");
    auto* time1 = h.control<QLineEdit>("time1");
    // Read from the untouched field rather than written as a constant, as the normal text colour
    // depends on the platform's theme.
    const QColor normal = date1->palette().color(QPalette::Text);
    date1->clear();
    // Keys arrive one at a time, so the field passes through unfinished dates on the way; the
    // colour is checked for the finished text. February has no 31st, and the 28th typed next
    // clears both the colour and the tooltip.
    QTest::keyClicks(date1, QStringLiteral("31.02.2021"));
    QCOMPARE(date1->palette().color(QPalette::Text), QColor(Qt::red));
    QVERIFY(!date1->toolTip().isEmpty());
    // keyClicks types into whatever is there, so without this the second date would join the
    // first.
    date1->clear();
    QTest::keyClicks(date1, QStringLiteral("28.02.2021"));
    QCOMPARE(date1->palette().color(QPalette::Text), normal);
    QVERIFY(date1->toolTip().isEmpty());
    time1->clear();
    // The hour is the last valid one and the minutes are one past 59, so the minutes alone make it
    // wrong.
    QTest::keyClicks(time1, QStringLiteral("23:60"));
    QCOMPARE(time1->palette().color(QPalette::Text), QColor(Qt::red));
}

void tst_form1_questions::copies_on_one_path_are_saved_only_when_confirmed() {
    form1_harness h;
    h.write_task({item("C:\\Home\\Docs", 2, "D:\\Backup\\"), item("C:\\Work\\Docs", 2, "E:\\")});
    h.start();
    h.control<QListWidget>("spisok")->setCurrentRow(1);
    h.control<QLineEdit>("path1")->setText(QStringLiteral("D:\\Backup\\"));
    // Answers are taken in order: the first save is declined, the second confirmed.
    h.dialogs.confirmations = {false, true};
    h.click("save_task");

    QCOMPARE(h.dialogs.questions.size(), 1);
    QVERIFY(h.dialogs.questions.front().startsWith(QStringLiteral(
        "Пункты 1 «C:\\Home\\Docs» и 2 «C:\\Work\\Docs» сохраняют копии в одно место: "
        "D:\\Backup\\Docs\n")));
    // After the "no" the file still has the old destination, while the window keeps the edit, so
    // the second save needs nothing typed again.
    QCOMPARE(h.load_back().item(2).dest1, "E:\\");
    h.click("save_task");
    // The declined question is put again at the next save: the answer is not remembered.
    QCOMPARE(h.dialogs.questions.size(), 2);
    QCOMPARE(h.load_back().item(2).dest1, "D:\\Backup\\");
}

// A destination whose copy would be the source, lie in it or hold it is refused, the message
// naming the one way it meets the source.
void tst_form1_questions::a_copy_into_its_own_source_is_not_saved_data() {
    // Paths are relative to a temporary folder, and the copy is the destination plus the source's
    // last name. Source x to x/sub gives x/sub/x, inside the source; source x/a/a to x gives x/a,
    // which holds the source.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("way");
    QTest::newRow("the source itself") << "x/docs"
                                       << "x"
                                       << "x/docs" << QStringLiteral("совпадает с самим путём");
    QTest::newRow("inside the source") << "x"
                                       << "x/sub"
                                       << "x/sub/x" << QStringLiteral("лежит внутри самого пути");
    QTest::newRow("around the source") << "x/a/a"
                                       << "x"
                                       << "x/a" << QStringLiteral("содержит сам путь");
}

void tst_form1_questions::a_copy_into_its_own_source_is_not_saved() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, copy);
    QFETCH(QString, way);
    form1_harness h;
    const telmaris::test::temp_folder disk;
    // Makes a row's path absolute and gives it the platform's own separators, so that it matches
    // the text the window shows in its message.
    const auto on_disk = [&](const QString& path) {
        return telmaris::platform::path_text(
            (disk / telmaris::platform::to_path(path.toStdString())).make_preferred());
    };
    std::filesystem::create_directories(disk / telmaris::platform::to_path(source.toStdString()));
    // Made for every row, so that the destination typed later exists whichever row runs: x comes
    // with x/sub. The folder y is the harmless destination the task starts with.
    std::filesystem::create_directories(disk / "x" / "sub");
    std::filesystem::create_directories(disk / "y");
    h.write_task({item(on_disk(source), 2, on_disk(QStringLiteral("y")))});
    // The paths are real ones of the machine running the test, so the window has to work by that
    // machine's rules.
    h.start(telmaris::platform::native_profile());
    h.control<QListWidget>("spisok")->setCurrentRow(0);
    h.control<QLineEdit>("path1")->setText(QString::fromStdString(on_disk(destination)));
    h.click("save_task");

    // All three texts go into one arg() call, which fills the places at once: a percent sign and
    // digit inside a path is not taken for a place of its own.
    QCOMPARE(h.dialogs.messages,
             QStringList{QStringLiteral("Пункт 1 «%1»: копия в хранилище №1 (%2) %3.\n"
                                        "Такая копия заменила бы сами сохраняемые данные. "
                                        "Задание не сохранено.")
                             .arg(QString::fromStdString(on_disk(source)),
                                  QString::fromStdString(on_disk(copy)), way)});
    QCOMPARE(h.load_back().item(1).dest1, on_disk(QStringLiteral("y")));
    // The refused destination stays in the window as an unsaved change, for the user to correct.
    QVERIFY(h.window->windowTitle().startsWith(QLatin1Char('*')));
}

// A name in a script the code page lacks (1251 under Wine) would fail the write of task.ini;
// the save says which item, field and character instead. UTF-8 holds every character.
void tst_form1_questions::a_character_the_code_page_cannot_hold_is_named() {
    form1_harness h;
    h.start();
    // The path the file picker will hand back when add_file is clicked; no real picker opens.
    h.dialogs.files = {QStringLiteral("C:\\备份.txt")};
    h.click("add_file");
    h.click("save_task");

    // The outcome follows the system the test runs on, as the encoding is the system's: a refusal
    // under Windows, a plain save elsewhere.
    if (telmaris::platform::native_profile() == telmaris::platform::platform_profile::windows) {
        QCOMPARE(h.dialogs.messages, QStringList{QStringLiteral(
                                         "Пункт 1 «C:\\备份.txt»: в поле «путь» знак «备» не "
                                         "может быть записан в кодировке системы.\nЗамените "
                                         "его или выберите другой путь. Задание не сохранено.")});
        // The harness began without a task, so a refused save must leave no file behind, not even
        // an empty one.
        QVERIFY(!h.has_file("task.ini"));
    } else {
        QVERIFY(h.dialogs.messages.isEmpty());
        QCOMPARE(h.load_back().item(1).source, "C:\\备份.txt");
    }
}

// Rules written by hand for a source are taken up by its item, and one that cannot be read
// keeps the task from being saved rather than copy what the user meant to leave out.
void tst_form1_questions::a_rule_that_cannot_be_read_is_named() {
    form1_harness h;
    // Both rules are for the same source. The first can be read; the second opens a bracket and
    // does not close it, so the message calls it rule 2, counting from 1 within that source. The
    // file is written before the window starts, so that the start finds it.
    h.write_file("options.ini", "leave_out=C:\\Docs|*.tmp\nleave_out=C:\\Docs|cache[12\n");
    h.start_with_a_new_item();
    h.click("save_task");
    QCOMPARE(h.dialogs.messages,
             QStringList{QStringLiteral("Пункт 1 «C:\\Docs»: правило 2 «cache[12» не читается: у "
                                        "«[» нет закрывающей «]».\nИсправьте или удалите его. "
                                        "Задание не сохранено.")});
    QVERIFY(!h.has_file("task.ini"));
}

// An archiver or rclone that is not there now is warned of, not refused: the drive holding it
// may be attached later. Once both are there the save says nothing.
void tst_form1_questions::a_program_not_there_is_warned_of_and_the_task_saved() {
    using telmaris::platform::path_text;
    using telmaris::platform::to_path;
    form1_harness h;
    const telmaris::test::temp_folder disk;
    // The source folder is made but Программы is not, so both programs are missing at the first
    // save.
    std::filesystem::create_directories(disk / to_path("Фото"));
    const std::string archiver = path_text(disk / to_path("Программы") / "7z.exe");
    const std::string rclone = path_text(disk / to_path("Программы") / "rclone");
    task_item photos = item(path_text(disk / to_path("Фото")), 2, path_text(disk / "y"));
    photos.arc_on1 = 1;
    // The command carries arguments after the program's path. The warning is expected to name the
    // path alone, without " a -mx5".
    photos.arc_cmd1 = archiver + " a -mx5";
    photos.dest2 = "rclone:nas:Копии";
    h.write_task({photos});
    telmaris::taskstore::options options;
    // Names the program by its full path in the temporary folder, so an rclone installed on the
    // machine has no say in the result.
    options.set("rclone", rclone);
    QVERIFY(telmaris::taskstore::write_options(h.folder.path(), options));
    h.start(telmaris::platform::native_profile());
    h.control<QListWidget>("spisok")->setCurrentRow(0);
    h.click("save_task");
    // Both missing programs are told in one message, in the order of the storages, and it opens by
    // saying that the task was saved.
    QCOMPARE(
        h.dialogs.messages,
        QStringList{QStringLiteral("Задание сохранено, но:\n"
                                   "Пункт 1 «%1», хранилище №1: архиватор не найден: «%2».\n"
                                   "Пункт 1 «%1», хранилище №2: rclone не найден: «%3».\n"
                                   "Пока программы нет, эта копия не будет сделана. Если она "
                                   "на диске, который подключается позже, ничего менять не "
                                   "нужно.")
                        .arg(QString::fromStdString(path_text(disk / to_path("Фото"))),
                             QString::fromStdString(archiver), QString::fromStdString(rclone))});
    QCOMPARE(h.load_back().item(1).arc_cmd1, photos.arc_cmd1);

    // The harness adds each message to this list, so the first save's warning has to go before the
    // second save is judged.
    h.dialogs.messages.clear();
    std::filesystem::create_directories(disk / to_path("Программы"));
    // Short text files are enough to satisfy the check, so it goes by the files being there and
    // not by what they hold.
    telmaris::test::write_file(disk / to_path("Программы") / "7z.exe", "stands for the archiver");
    telmaris::test::write_file(disk / to_path("Программы") / "rclone", "stands for rclone");
    h.click("save_task");
    QVERIFY2(h.dialogs.messages.isEmpty(), qPrintable(h.dialogs.messages.join(QLatin1Char('\n'))));
}

void tst_form1_questions::the_title_marks_unsaved_changes() {
    form1_harness h;
    h.write_task({item("C:\\a", 2, "D:\\")});
    h.start();
    const QString title = QStringLiteral("Telmaris-конфигуратор  v1.2");
    QCOMPARE(h.window->windowTitle(), title);
    auto* path1 = h.control<QLineEdit>("path1");
    // The mark follows the difference from the saved task, not the mere fact of typing: the x sets
    // it, and deleting the x takes it away again.
    QTest::keyClicks(path1, QStringLiteral("x"));
    QCOMPARE(h.window->windowTitle(), QStringLiteral("*") + title);
    QTest::keyClick(path1, Qt::Key_Backspace);
    QCOMPARE(h.window->windowTitle(), title);
    h.control<QRadioButton>("modeOption2")->click();
    QCOMPARE(h.window->windowTitle(), QStringLiteral("*") + title);
    // With modeOption2 chosen the schedule is checked, so without a valid date and time the save
    // would be refused and the mark would stay.
    h.control<QLineEdit>("date1")->setText(QStringLiteral("09.04.2021"));
    h.control<QLineEdit>("time1")->setText(QStringLiteral("10:30"));
    h.click("save_task");
    QCOMPARE(h.window->windowTitle(), title);
}

void tst_form1_questions::closing_with_unsaved_changes_asks_data() {
    // The answer travels as an int, a type test data can hold without registering the enum, and is
    // cast back in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("saved_dest");

    QTest::newRow("Сохранить") << static_cast<int>(unsaved_answer::save) << true << "X:\\";
    QTest::newRow("Не сохранять") << static_cast<int>(unsaved_answer::discard) << true << "D:\\";
    QTest::newRow("Отмена") << static_cast<int>(unsaved_answer::cancel) << false << "D:\\";
}

void tst_form1_questions::closing_with_unsaved_changes_asks() {
    QFETCH(int, answer);
    form1_harness h;
    h.write_task({item("C:\\a", 2, "D:\\")});
    h.start();
    h.control<QLineEdit>("path1")->setText(QStringLiteral("X:\\"));
    h.dialogs.unsaved_answers = {static_cast<unsaved_answer>(answer)};

    QTEST(close_window(h), "closed");
    QCOMPARE(h.dialogs.questions,
             QStringList{QStringLiteral("Задание изменено. Сохранить изменения?")});
    QFETCH(QString, saved_dest);
    QCOMPARE(QString::fromStdString(h.load_back().item(1).dest1), saved_dest);
}

void tst_form1_questions::closing_without_changes_asks_nothing() {
    form1_harness h;
    h.write_task({item("C:\\a", 2, "D:\\")});
    h.start();
    // Selecting an item fills the fields from it, and that filling must not count as a change by
    // the user.
    h.control<QListWidget>("spisok")->setCurrentRow(0);
    QVERIFY(close_window(h));
    QVERIFY(h.dialogs.questions.isEmpty());
}

// Qt's own file and folder pickers (Linux has no other): each column as wide as its widest
// text, so that neither a long name nor the date is cut.
void tst_form1_questions::the_pickers_columns_fit_their_texts() {
    if (telmaris::platform::native_profile() == telmaris::platform::platform_profile::windows) {
        QSKIP("Windows shows its own pickers");
    }
    const telmaris::test::temp_folder disk;
    std::filesystem::create_directories(disk / "Документы за 2026 год");
    telmaris::test::write_file(disk / "Сводный отчёт о расходах за первый квартал 2026 года.txt",
                               "x");
    const QString near = QString::fromStdString(disk.path().string());
    // The real dialogs, not the harness's scripted ones, as the layout of Qt's own window is what
    // is measured.
    telmaris::config::qt_dialogs pickers;
    for (const bool folders : {false, true}) {
        QStringList cut;
        bool seen = false;
        QElapsedTimer waited;
        waited.start();
        // The picker's call does not return until the dialog is closed. The timer is started
        // before it and fires inside the dialog's own event loop, where it measures the view and
        // then closes the dialog.
        QTimer looker;
        looker.setInterval(50);
        QObject::connect(&looker, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* view = dialog == nullptr ? nullptr : dialog->findChild<QTreeView*>();
            // The folder is read in the background: looked at once its entries are listed.
            if (view == nullptr || !view->isVisible() ||
                view->model()->rowCount(view->rootIndex()) < (folders ? 1 : 2)) {
                return;
            }
            QHeaderView* header = view->header();
            // Each look starts afresh, so columns that were too narrow while the dialog was still
            // settling are not held against it.
            cut.clear();
            for (int column = 0; column < header->count(); ++column) {
                // A column needs the wider of its heading and its widest cell. The cast is there
                // because QTreeView declares sizeHintForColumn protected, while it is public in
                // QAbstractItemView.
                const int needed = std::max(
                    header->sectionSizeHint(column),
                    static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column));
                if (!header->isSectionHidden(column) && header->sectionSize(column) < needed) {
                    cut.append(view->model()->headerData(column, Qt::Horizontal).toString());
                }
            }
            // Within the screen: a narrow one may leave the widest columns past the edge.
            if (header->length() > view->viewport()->width() &&
                dialog->width() < dialog->screen()->availableGeometry().width()) {
                cut.append(QStringLiteral("past the view's edge"));
            }
            // The dialog widens as its columns do: given a moment to settle.
            if (cut.isEmpty() || waited.elapsed() > 5000) {
                looker.stop();
                seen = true;
                dialog->reject();
            }
        });
        looker.start();
        const QString chosen =
            folders ? pickers.browse_folder(nullptr, near) : pickers.open_file(nullptr, near);
        QVERIFY(seen);
        // The dialog was rejected, and a picker that was cancelled gives back an empty path.
        QVERIFY(chosen.isEmpty());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }
}

// The platform's own boxes, each closed as soon as it shows, by the title it showed.
void tst_form1_questions::message_boxes_carry_the_window_title() {
    form1_harness h;
    h.start();
    telmaris::config::qt_dialogs boxes;
    QWidget* owner = h.window.get();
    // Each marked as what it is: a refusal as a warning, a question as a question.
    const std::pair<std::function<void()>, QMessageBox::Icon> asks[] = {
        {[&] { boxes.message(owner, QStringLiteral("Нет заданий")); }, QMessageBox::Information},
        {[&] { boxes.warn(owner, QStringLiteral("Не сохранено")); }, QMessageBox::Warning},
        {[&] { boxes.confirm(owner, QStringLiteral("Удалить?")); }, QMessageBox::Question},
        {[&] { boxes.ask_unsaved(owner, QStringLiteral("Сохранить?")); }, QMessageBox::Question},
    };
    for (const auto& [ask, icon] : asks) {
        QString title;
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        // Declared after title and shown, so it is destroyed before them and cannot fire into
        // variables that are gone.
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // The cast gives null until the box is up, and the next tick tries again.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                shown = box->icon();
                box->reject();
            }
        });
        closer.start();
        ask();
        // Had no box been caught, the title would still be empty and the icon NoIcon, which no row
        // expects, so a missing box fails here too.
        QCOMPARE(title, h.window->windowTitle());
        QCOMPARE(shown, icon);
    }
}

// A deep path has no blank to wrap at: the box's label, as wide as it may be, cut its end off.
void tst_form1_questions::a_long_path_in_a_message_box_is_shown_whole() {
    form1_harness h;
    h.start();
    QString path = QStringLiteral("C:\\Пользователи\\Анна\\Документы");
    // The path starts with 30 characters and each folder adds 47, so five rounds bring it to 265
    // before the file name is added. Underscores stand where blanks would give the label a place
    // to wrap.
    while (path.size() < 250) {
        path += QStringLiteral("\\Фото_и_сканы_за_две_тысячи_двадцать_шестой_год");
    }
    path += QStringLiteral("\\скан_паспорта_с_очень_длинным_именем_без_пробелов_вовсе.jpg");
    const QString text =
        QStringLiteral("Пункт 1: путь в копии был бы слишком длинным: «%1»").arg(path);
    QStringList too_wide;
    QString shown;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        // The name Qt gives the label that holds a message box's text.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label != nullptr);
        shown = label->text();
        // Lays the label's text out again in its own font and width, wrapping at the places where
        // a line may break. A stretch with no such place comes out as one line wider than the
        // label, and that is the text a user would see cut.
        QTextLayout layout(shown, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        const qreal width = label->contentsRect().width();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (line.naturalTextWidth() > width) {
                // Keeps the line's own text, so that a failure shows which part did not fit.
                too_wide.append(shown.mid(line.textStart(), line.textLength()));
            }
        }
        layout.endLayout();
        box->reject();
    });
    closer.start();
    telmaris::config::qt_dialogs().message(h.window.get(), text);
    QVERIFY2(too_wide.isEmpty(), qPrintable(too_wide.join(QLatin1Char('\n'))));
    // The box may add zero-width spaces (U+200B) to give a long path places to wrap. With those
    // removed the text has to be exactly what was passed in.
    QCOMPARE(shown.remove(QChar(0x200B)), text);
}

// Makes the application object and runs the slots in the order they are declared, initTestCase
// first.
QTEST_MAIN(tst_form1_questions)
#include "tst_form1_questions.moc"
