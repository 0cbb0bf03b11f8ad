// Config's start-at-login box: what it shows, and the desktop's entry a click writes or removes.
#include "config/form1_texts.h"
#include "platform/autostart.h"
#include "tests/config/form1_harness.h"
#include "tests/support/login_entry_program.h"

#include <QCheckBox>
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
        h.login_start_folder()});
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

QTEST_MAIN(tst_form1_login_start)
#include "tst_form1_login_start.moc"
