// "Удалённое…": the remotes rclone lists offered, the choice written as the destination, and
// what the user is told when rclone or a remote is missing; rclone asked in the background.
#include "config/program_call.h"
#include "tests/config/form1_harness.h"
#include "tests/support/eventually.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

using telmaris::test::form1_harness;

class tst_form1_remote : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_listed_remote_and_its_path_become_the_destination();
    void a_missing_rclone_or_a_path_rclone_could_misread_is_told();
    void an_rclone_beside_the_programs_is_found_without_options();
    void the_window_answers_while_rclone_is_slow_and_the_latest_request_wins();
    void a_program_past_its_time_limit_is_ended_and_told_so();
};

namespace {

// Config finds the stand-in through options.ini, as a user's rclone outside PATH.
void use_stand_in(const form1_harness& h) {
    // The log variable belongs to the whole process and is inherited by the rclone it starts;
    // setting it in each test keeps the calls of one test out of another's log.
    h.write_file("options.ini", std::string("rclone=") + STAND_IN_RCLONE + "\n");
    qputenv("STAND_IN_RCLONE_LOG", QByteArray::fromStdString((h.folder / "rclone.log").string()));
}

// Clicks `button` and waits for rclone's answer: the remote dialog opened or a message told.
void click_answered(const form1_harness& h, const char* button) {
    const qsizetype told = h.dialogs.remotes_offered.size() + h.dialogs.messages.size();
    h.click(button);
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        return h.dialogs.remotes_offered.size() + h.dialogs.messages.size() > told;
    }));
}

} // namespace

void tst_form1_remote::a_listed_remote_and_its_path_become_the_destination() {
    form1_harness h;
    use_stand_in(h);
    h.start_with_a_new_item();
    h.dialogs.remote_choices = {{QStringLiteral("my cloud"), QStringLiteral("backups/daily")}};
    click_answered(h, "remote1");
    QCOMPARE(h.dialogs.remotes_offered,
             (QList<QStringList>{{QStringLiteral("nas"), QStringLiteral("my cloud")}}));
    QCOMPARE(h.control<QLineEdit>("path1")->text(),
             QStringLiteral("rclone:my cloud:backups/daily"));
    QCOMPARE(telmaris::test::file_text(h.folder / "rclone.log"),
             std::string("listremotes\t--ask-password=false\n"));
    // Cancelled, the dialog leaves the destination as it was.
    click_answered(h, "remote1");
    QCOMPARE(h.control<QLineEdit>("path1")->text(),
             QStringLiteral("rclone:my cloud:backups/daily"));
    QVERIFY(h.dialogs.messages.isEmpty());
}

void tst_form1_remote::a_missing_rclone_or_a_path_rclone_could_misread_is_told() {
    form1_harness h;
    use_stand_in(h);
    h.start_with_a_new_item();
    h.control<QLineEdit>("path2")->setText(QStringLiteral("D:\\Backup"));
    h.dialogs.remote_choices = {{QStringLiteral("nas"), QStringLiteral("../etc")}};
    click_answered(h, "remote2");
    QCOMPARE(h.dialogs.messages.size(), 1);
    QVERIFY(h.dialogs.messages.front().contains(QStringLiteral("«../etc»")));
    QCOMPARE(h.control<QLineEdit>("path2")->text(), QStringLiteral("D:\\Backup"));
    // rclone on Windows would copy to the drive C: itself.
    h.dialogs.remote_choices = {{QStringLiteral("c"), QStringLiteral("backups")}};
    click_answered(h, "remote2");
    QCOMPARE(h.dialogs.messages.size(), 2);
    QVERIFY(h.dialogs.messages.back().contains(QStringLiteral("«c»")));
    QVERIFY(h.dialogs.messages.back().contains(QStringLiteral("диск")));
    QCOMPARE(h.control<QLineEdit>("path2")->text(), QStringLiteral("D:\\Backup"));

    h.write_file("options.ini", "rclone=" + (h.folder / "no-such-rclone").string() + "\n");
    click_answered(h, "remote2");
    QCOMPARE(h.dialogs.messages.size(), 3);
    QVERIFY(h.dialogs.messages.back().contains(QStringLiteral("rclone=<путь>")));
    QVERIFY(h.dialogs.messages.back().contains(
        QStringLiteral("Положите rclone.exe рядом с Config.exe")));
    QCOMPARE(h.dialogs.remotes_offered.size(), 2);
}

void tst_form1_remote::an_rclone_beside_the_programs_is_found_without_options() {
    form1_harness h;
    std::filesystem::copy_file(STAND_IN_RCLONE, h.folder / "rclone.exe");
    qputenv("STAND_IN_RCLONE_LOG", QByteArray::fromStdString((h.folder / "rclone.log").string()));
    h.start_with_a_new_item();
    h.dialogs.remote_choices = {{QStringLiteral("nas"), QStringLiteral("b")}};
    click_answered(h, "remote1");
    QVERIFY2(h.dialogs.messages.isEmpty(), qPrintable(h.dialogs.messages.join(u'\n')));
    QCOMPARE(h.control<QLineEdit>("path1")->text(), QStringLiteral("rclone:nas:b"));
}

void tst_form1_remote::the_window_answers_while_rclone_is_slow_and_the_latest_request_wins() {
    form1_harness h;
    use_stand_in(h);
    const std::filesystem::path release = h.folder / "release";
    qputenv("STAND_IN_RCLONE_RELEASE", QByteArray::fromStdString(release.string()));
    h.start_with_a_new_item();
    h.dialogs.remote_choices = {{QStringLiteral("nas"), QStringLiteral("b")}};
    h.click("remote1");
    QVERIFY(h.dialogs.remotes_offered.isEmpty());
    QVERIFY(h.dialogs.messages.isEmpty());
    QCOMPARE(h.window->cursor().shape(), Qt::BusyCursor);
    QVERIFY(telmaris::test::eventually(
        [&] { return std::filesystem::exists(release.string() + ".waiting"); }));
    // Asked again for the other destination while the first listing waits: only that one is
    // answered.
    h.click("remote2");
    qunsetenv("STAND_IN_RCLONE_RELEASE");
    // rclone is let go by the window's own event loop: it answers only if that loop runs.
    QTimer::singleShot(std::chrono::milliseconds(20),
                       [&] { telmaris::test::write_file(release, ""); });
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        return !h.dialogs.remotes_offered.isEmpty() || !h.dialogs.messages.isEmpty();
    }));
    QTest::qWait(50);
    QVERIFY2(h.dialogs.messages.isEmpty(), qPrintable(h.dialogs.messages.join(u'\n')));
    QCOMPARE(h.dialogs.remotes_offered.size(), 1);
    QCOMPARE(h.control<QLineEdit>("path2")->text(), QStringLiteral("rclone:nas:b"));
    QVERIFY(!h.control<QLineEdit>("path1")->text().startsWith(QStringLiteral("rclone:")));
    QCOMPARE(h.window->cursor().shape(), Qt::ArrowCursor);
}

void tst_form1_remote::a_program_past_its_time_limit_is_ended_and_told_so() {
    telmaris::test::temp_folder folder;
    const std::filesystem::path never = folder / "never";
    qputenv("STAND_IN_RCLONE_RELEASE", QByteArray::fromStdString(never.string()));
    std::optional<telmaris::config::program_answer> answer;
    // Long enough for the stand-in to be running when it is ended: under Wine, a program ended
    // before it is up leaves its console host holding the test's output.
    telmaris::config::program_call call(
        STAND_IN_RCLONE, {"listremotes"},
        [&](const telmaris::config::program_answer& given) { answer = given; }, nullptr,
        std::chrono::milliseconds(2000));
    qunsetenv("STAND_IN_RCLONE_RELEASE");
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        return answer.has_value();
    }));
    QVERIFY(std::filesystem::exists(never.string() + ".waiting"));
    QVERIFY(answer->timed_out);
    QVERIFY(answer->output.isEmpty());
}

QTEST_MAIN(tst_form1_remote)
#include "tst_form1_remote.moc"
