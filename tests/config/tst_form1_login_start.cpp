// Config's start-at-login box: what it shows, and the desktop's entry a click writes or removes;
// the menu of programs' entries of an older program folder, pointed here at a start.
#include "config/form1_texts.h"
#include "platform/autostart.h"
#include "tests/config/form1_harness.h"
#include "tests/support/login_entry_program.h"
#include "tests/support/start_menu_entries.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTest>
#include <filesystem>

using telmaris::test::form1_harness;
namespace fs = std::filesystem;
namespace platform = telmaris::platform;

namespace {

// A program folder whose name has a space and Cyrillic, as a user's often has.
fs::path named_program_folder(const form1_harness& h) {
    const fs::path folder = h.folder / platform::to_path("Мои программы Telmaris");
    fs::create_directories(folder);
    return folder;
}

void start_in(form1_harness& h, const fs::path& program_folder) {
    h.window = std::make_unique<telmaris::config::Form1>(telmaris::config::form1_services{
        program_folder, h.clock, h.dialogs, h.starter, platform::platform_profile::windows,
        h.login_start_folder(), h.start_menu_folder()});
    h.window->start_up();
}

} // namespace

class tst_form1_login_start : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tick_writes_the_entry_and_untick_removes_it();
    void box_shows_whose_entry_is_there_data();
    void box_shows_whose_entry_is_there();
    void a_failure_is_told();
    void entries_of_an_older_folder_are_offered_here_data();
    void entries_of_an_older_folder_are_offered_here();
};

void tst_form1_login_start::tick_writes_the_entry_and_untick_removes_it() {
    form1_harness h;
    const fs::path program_folder = named_program_folder(h);
    start_in(h, program_folder);
    auto* box = h.control<QCheckBox>("login_start");
    QVERIFY(!box->isChecked());
    // Usable on a first start too: it belongs to no item.
    QVERIFY(box->isEnabled());
    const fs::path entry = platform::login_entry(h.login_start_folder());

    box->click();
    QVERIFY(box->isChecked());
    QCOMPARE(telmaris::test::login_entry_program(entry),
             telmaris::test::monitor_in(program_folder));
    // Not part of the task: nothing to save, and no task file written.
    QVERIFY(!h.window->windowTitle().startsWith(QLatin1Char('*')));
    QVERIFY(!fs::exists(program_folder / "task.ini"));
    QVERIFY(h.dialogs.messages.isEmpty());

    box->click();
    QVERIFY(!box->isChecked());
    QVERIFY(!fs::exists(entry));
    QVERIFY(h.dialogs.messages.isEmpty());
}

void tst_form1_login_start::box_shows_whose_entry_is_there_data() {
    QTest::addColumn<QString>("entry_for");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("no entry") << QString() << false;
    QTest::newRow("this folder's Monitor") << QStringLiteral("Мои программы Telmaris") << true;
    QTest::newRow("another install's Monitor") << QStringLiteral("old Telmaris") << false;
}

// An entry that starts another folder's Monitor shows unticked, and a tick takes its place.
void tst_form1_login_start::box_shows_whose_entry_is_there() {
    QFETCH(QString, entry_for);
    QFETCH(bool, ticked);
    form1_harness h;
    const fs::path program_folder = named_program_folder(h);
    if (!entry_for.isEmpty()) {
        const fs::path starts = h.folder / platform::to_path(entry_for.toStdString());
        QVERIFY(platform::set_monitor_start_at_login(h.login_start_folder(), starts, true));
    }
    start_in(h, program_folder);
    auto* box = h.control<QCheckBox>("login_start");
    QCOMPARE(box->isChecked(), ticked);
    if (!ticked) {
        box->click();
        QVERIFY(box->isChecked());
        QCOMPARE(telmaris::test::login_entry_program(platform::login_entry(h.login_start_folder())),
                 telmaris::test::monitor_in(program_folder));
    }
}

// A folder the entry cannot be written in: the user is told, and the box shows it is not on.
void tst_form1_login_start::a_failure_is_told() {
    form1_harness h;
    telmaris::test::write_file(h.login_start_folder(), "a file where the folder should be");
    h.start();
    auto* box = h.control<QCheckBox>("login_start");
    box->click();
    QVERIFY(!box->isChecked());
    const QString entry =
        QString::fromStdString(platform::path_text(platform::login_entry(h.login_start_folder())));
    QCOMPARE(h.dialogs.messages,
             QStringList{telmaris::config::login_start_failed_text(true, entry)});
    QVERIFY(h.dialogs.messages.front().contains(entry));
}

void tst_form1_login_start::entries_of_an_older_folder_are_offered_here_data() {
    QTest::addColumn<bool>("task_here");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("pointed_here");
    QTest::addColumn<bool>("task_copied");
    QTest::newRow("both taken") << false << QList<bool>{true, true} << 2 << true << true;
    QTest::newRow("entries taken, task left")
        << false << QList<bool>{true, false} << 2 << true << false;
    QTest::newRow("neither") << false << QList<bool>{false, false} << 2 << false << false;
    QTest::newRow("this folder has a task of its own")
        << true << QList<bool>{true} << 1 << true << false;
}

// The program folder moved, or a new version unzipped beside the old: the entries still start
// the old folder's programs, and the new folder may have no task. A start offers to point them
// here and to copy the task (the old folder keeps it); "Нет" is not asked again for that folder.
void tst_form1_login_start::entries_of_an_older_folder_are_offered_here() {
    QFETCH(bool, task_here);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, pointed_here);
    QFETCH(bool, task_copied);
    form1_harness h;
    const fs::path old_folder = h.folder / platform::to_path("Telmaris 1.0");
    const fs::path program_folder = named_program_folder(h);
    fs::create_directories(old_folder);
    telmaris::taskstore::task_table table;
    table.kolvo = 1;
    table.slots.at(0) = telmaris::test::item("C:\\Фото", 2, "D:\\Копии");
    QVERIFY(telmaris::taskstore::save_task_files(old_folder, table).ok());
    const std::string old_task = telmaris::test::file_text(old_folder / "task.ini");
    telmaris::test::write_file(old_folder / "options.ini", "catch_up=1\n");
    // This folder's own options (Config wrote one) are kept, never replaced by the old ones.
    telmaris::test::write_file(program_folder / "options.ini", "catch_up=0\n");
    if (task_here) {
        telmaris::test::write_file(program_folder / "task.ini", "[Main]\r\nKolvo=0\r\n");
    }
    QVERIFY(telmaris::test::plant_start_menu(h.start_menu_folder(), old_folder));
    h.dialogs.confirmations = answers;

    start_in(h, program_folder);
    QCOMPARE(h.dialogs.questions.size(), questions);
    QVERIFY(h.dialogs.questions.front().contains(
        QString::fromStdString(platform::path_text(old_folder))));
    QVERIFY(h.dialogs.messages.isEmpty());
    QCOMPARE(telmaris::test::start_menu_programs(h.start_menu_folder()),
             telmaris::test::programs_of(pointed_here ? program_folder : old_folder));
    // Copied, never moved, and nothing of this folder's own written over.
    QCOMPARE(telmaris::test::file_text(old_folder / "task.ini"), old_task);
    QVERIFY(telmaris::test::options_lines(program_folder).starts_with("catch_up=0"));
    if (task_copied) {
        QCOMPARE(telmaris::test::file_text(program_folder / "task.ini"), old_task);
        QCOMPARE(h.control<QListWidget>("spisok")->count(), 1);
        QCOMPARE(h.control<QListWidget>("spisok")->item(0)->text(), QStringLiteral("C:\\Фото"));
    } else if (task_here) {
        QCOMPARE(telmaris::test::file_text(program_folder / "task.ini"),
                 std::string("[Main]\r\nKolvo=0\r\n"));
    } else {
        QVERIFY(!fs::exists(program_folder / "task.ini"));
    }

    // Asked once: the next start finds the entries here, or remembers the "Нет".
    start_in(h, program_folder);
    QCOMPARE(h.dialogs.questions.size(), questions);
}

QTEST_MAIN(tst_form1_login_start)
#include "tst_form1_login_start.moc"
