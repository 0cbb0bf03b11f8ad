// The copies window over a remote destination: rclone serving a folder over SFTP on the loopback,
// the copies listed and read by Config's rclone in the background, restored and checked through
// the real job runner.
#include "config/copies_texts.h"
#include "config/copies_window.h"
#include "config/rclone_listing.h"
#include "jobs/job_files.h"
#include "platform/file_ops.h"
#include "platform/process.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/options_file.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/files.h"
#include "tests/support/served_remote.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_controls.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <memory>

using telmaris::config::copies_window;
using telmaris::taskstore::task_item;
namespace fs = std::filesystem;
namespace test = telmaris::test;

namespace {

// `QString::fromStdString` reads UTF-8, so the path goes through `path_text`, the same text form
// that the tests put into task items.
QString q(const fs::path& path) {
    return QString::fromStdString(telmaris::platform::path_text(path));
}

// Every byte value, so that a restore that changes any byte shows.
std::string all_bytes() {
    std::string bytes;
    for (int k = 0; k < 256; ++k) {
        bytes += static_cast<char>(k);
    }
    return bytes;
}

// A folder item whose remote destination keeps all its dated copies, three of them served, and
// a window over it.
struct remote_fixture {
    // `disk` holds the source and the folder chosen for restores; `program` is the folder the
    // window is told to work from, where its options, ledger, jobs and journal lie.
    test::temp_folder disk;
    test::temp_folder program;
    std::unique_ptr<test::served_remote> remote = std::make_unique<test::served_remote>();
    test::fake_dialogs dialogs;
    task_item source_item;
    // Declared last and so destroyed first, while the dialogs, the folders and the served remote
    // it works with still exist.
    std::unique_ptr<copies_window> window;

    remote_fixture() {
        fs::create_directories(disk / "src" / "docs");
        test::write_file(disk / "src" / "a.bin", all_bytes());
        test::write_file(disk / "src" / "docs" / "b.txt", "beta");
        source_item =
            test::item(telmaris::platform::path_text(disk / "src"), 2, "rclone:nas:backups");
        source_item.add_date1 = 1;
        source_item.keep_all1 = 1;
        fs::create_directories(backups());
        // Created out of date order, so that a list with the newest first can only come from
        // sorting.
        for (const char* day : {"01.12.2026", "03.12.2026", "02.12.2026"}) {
            fs::copy(disk / "src", backups() / (std::string("src_") + day),
                     fs::copy_options::recursive);
        }
        // Not copies of this item: another source's, a staging folder.
        fs::create_directories(backups() / "srcx_01.12.2026");
        fs::create_directories(backups() / ".telmaris-unfinished-1");
        // Empty at the beginning: whatever `names_in` finds there later was put there by the test
        // or left by a restore.
        fs::create_directories(disk / "chosen");
    }

    // The local side of "rclone:nas:backups": tests change the remote's contents by plain file
    // operations here.
    fs::path backups() const { return remote->folder() / "backups"; }

    // Kept apart from the constructor so that a test can still alter the copies, the item or the
    // options before the window first reads them.
    void open() {
        window = std::make_unique<copies_window>(
            telmaris::config::copies_services{program.path(),
                                              dialogs,
                                              telmaris::platform::native_profile(),
                                              telmaris::platform::job_runner_path(),
                                              [](const QString&) { return true; },
                                              [] { return telmaris::platform::local_now(); },
                                              {},
                                              {}},
            source_item, 1);
    }

    // Takes the first column of every top row, so the destination's heading and its notes are in
    // the result along with the copies.
    QStringList listed() const {
        auto* list = test::control<QTreeWidget>(*window, "copies_list");
        QStringList rows;
        for (int k = 0; k < list->topLevelItemCount(); ++k) {
            rows.append(list->topLevelItem(k)->text(0));
        }
        return rows;
    }

    // The rows once no remote is being listed any more.
    QStringList listed_when_answered() const {
        // rclone's answer reaches the window through the event loop, so each attempt lets it run.
        // If the waiting note never goes, the rows are returned with it still among them, and the
        // caller's comparison shows it.
        test::eventually([&] {
            QApplication::processEvents();
            return !listed().contains(QStringLiteral("    ") +
                                      telmaris::config::remote_listing_text());
        });
        return listed();
    }

    QTreeWidgetItem* current() const {
        return test::control<QTreeWidget>(*window, "copies_list")->currentItem();
    }

    // The chosen copy's content once rclone has read it: the entry named `name` at its top.
    QModelIndex top_entry(const QString& name) const {
        // The model is asked for at each attempt, as the window may have filled or replaced it
        // since. An index that is not valid means the entry never appeared, so callers check it
        // before use. A model index holds only until the model changes: it has to be used before
        // the list is read again.
        auto* contents = test::control<QTreeView>(*window, "contents");
        QModelIndex found;
        test::eventually([&] {
            QApplication::processEvents();
            const QAbstractItemModel& entries = *contents->model();
            for (int row = 0; row < entries.rowCount(); ++row) {
                if (entries.index(row, 0).data().toString() == name) {
                    found = entries.index(row, 0);
                }
            }
            return found.isValid() && !contents->isHidden();
        });
        return found;
    }

    // A running job's text ends in an ellipsis, U+2026, so the wait is for a text that is there
    // and does not end so. Called right after a click, it relies on the click having replaced the
    // text of an earlier job.
    QString result() const {
        auto* result = test::control<QLabel>(*window, "result");
        test::eventually([&] {
            QApplication::processEvents();
            return !result->text().isEmpty() && !result->text().endsWith(QChar(0x2026));
        });
        return result->text();
    }
};

// Names the destination as a whole, as a failed listing does; a failed restore names the single
// copy instead.
const QString unreachable =
    QStringLiteral("удалённое хранилище «nas:backups» не отвечает: нет сети или сервер выключен");

} // namespace

// Goes the whole way from a served remote to the restored files. Each test builds a
// `remote_fixture`, adjusts the files or options, calls `open()`, and waits with
// `listed_when_answered()` before it clicks, because the buttons act on a copy that is listed and
// chosen. Restores and checks are then carried out by the job runner in a process of its own, and
// `result()` waits for its verdict. A finished job makes the window read the list again, so a test
// that goes on must wait for the list once more.
class tst_remote_copies_window : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void the_copies_are_listed_newest_first_once_rclone_answers();
    void a_whole_copy_and_one_entry_are_restored_byte_for_byte();
    void a_folder_picked_inside_the_copy_keeps_its_empty_folders();
    void a_name_that_exists_is_asked_about_and_refused_by_the_runner_unless_agreed();
    void the_server_down_is_told_in_russian_and_leaves_nothing_in_the_chosen_folder();
    void a_server_gone_during_a_restore_is_told_a_minute_on_and_leaves_nothing();
    void a_check_compares_the_copy_with_its_source_through_rclone();
    void in_place_sets_the_source_aside_and_puts_the_copy_there();
    void a_7_zip_archive_at_the_remote_is_fetched_and_extracted();
    void rclone_not_found_is_told_where_the_copies_would_be();
    void rclones_listing_is_read_with_its_times();
    void the_versions_of_a_file_are_read_from_each_copys_tree();
};

// Qt Test calls this before each test function, and a skip here skips that function. It covers
// even the test that only parses a text.
void tst_remote_copies_window::init() {
    if (!test::on_path("rclone")) {
        QSKIP("rclone is not installed (scripts/install_dependencies.sh)");
    }
}

void tst_remote_copies_window::the_copies_are_listed_newest_first_once_rclone_answers() {
    remote_fixture f;
    // The ledger knows only the copy of the 1st; the other two must be listed all the same.
    QVERIFY(telmaris::taskstore::write_ledger(f.program.path(),
                                              {{1, 1, "rclone:nas:backups/src_01.12.2026"}}));
    f.open();
    // Read before any event is processed: the window opens at once with a note in place of the
    // copies. The comparison after it shows the note replaced, and neither the other source's
    // folder nor the staging folder among the rows.
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("Хранилище №1: rclone:nas:backups"),
                                      QStringLiteral("    Список копий загружается…")}));
    QCOMPARE(f.listed_when_answered(),
             (QStringList{QStringLiteral("Хранилище №1: rclone:nas:backups"),
                          QStringLiteral("src_03.12.2026"), QStringLiteral("src_02.12.2026"),
                          QStringLiteral("src_01.12.2026")}));
    // The newest copy is chosen without a click, and the other tests count on it when they restore
    // or check straight away.
    QCOMPARE(f.current()->text(0), QStringLiteral("src_03.12.2026"));
    QCOMPARE(f.current()->text(4), QStringLiteral("не проверялась"));
    // The chosen copy's tree is read on its own: its entries, then its size and file count.
    QVERIFY(f.top_entry(QStringLiteral("docs")).isValid());
    const QModelIndex file = f.top_entry(QStringLiteral("a.bin"));
    QVERIFY(file.isValid());
    // With its size and time, as a copy on this machine shows them.
    QCOMPARE(file.siblingAtColumn(1).data().toString(), QStringLiteral("256 байт"));
    QCOMPARE(file.siblingAtColumn(2).data().toString(),
             QFileInfo(QString::fromStdString((f.backups() / "src_03.12.2026" / "a.bin").string()))
                 .lastModified()
                 .toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    // Two files, a.bin with 256 bytes and b.txt with 4, make the 260 looked for in the size
    // column. `top_entry` has already waited for the tree these numbers come from.
    QCOMPARE(f.current()->text(3), QStringLiteral("2"));
    QVERIFY2(f.current()->text(2).contains(QStringLiteral("260")),
             qPrintable(f.current()->text(2)));
    // A remote copy has no folder on this machine that could be opened.
    QVERIFY(!test::control<QPushButton>(*f.window, "open_folder")->isEnabled());
}

void tst_remote_copies_window::a_whole_copy_and_one_entry_are_restored_byte_for_byte() {
    remote_fixture f;
    // Added to the copy of the 3rd, the one the window chooses by itself, and before `open()`, so
    // that the first listing already includes it.
    fs::create_directories(f.backups() / "src_03.12.2026" / "empty" / "deeper");
    f.open();
    f.listed_when_answered();
    f.dialogs.folders = {q(f.disk / "chosen")};
    test::click(*f.window, "restore_to");
    // The restored folder takes the source's name, src, and not the dated name of the copy.
    QCOMPARE(f.result(), QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "src"));
    QCOMPARE(test::file_text(f.disk / "chosen" / "src" / "a.bin"), all_bytes());
    QCOMPARE(test::file_text(f.disk / "chosen" / "src" / "docs" / "b.txt"), std::string("beta"));
    QVERIFY2(fs::is_directory(f.disk / "chosen" / "src" / "empty" / "deeper"),
             "an empty folder of the copy is part of it");
    // Nothing but the result may stand in the chosen folder, so a staging folder left behind would
    // fail here. No question was asked either, as the name was free.
    QCOMPARE(test::names_in(f.disk / "chosen"), std::vector<std::string>{"src"});
    QVERIFY(f.dialogs.questions.isEmpty());

    // One folder of the copy, picked in its tree as rclone listed it.
    f.listed_when_answered();
    const QModelIndex docs = f.top_entry(QStringLiteral("docs"));
    QVERIFY(docs.isValid());
    test::control<QTreeView>(*f.window, "contents")->setCurrentIndex(docs);
    // Each restore uses up one scripted folder, so the second needs its own.
    f.dialogs.folders = {q(f.disk / "chosen")};
    test::click(*f.window, "restore_to");
    QCOMPARE(f.result(), QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "docs"));
    QCOMPARE(test::names_in(f.disk / "chosen"), (std::vector<std::string>{"docs", "src"}));
    QCOMPARE(test::names_in(f.disk / "chosen" / "docs"), std::vector<std::string>{"b.txt"});
    // Two restores, two records. The second names the copy it was taken from, although only the
    // folder docs was fetched out of it.
    const std::vector<telmaris::taskstore::journal_record> journal =
        telmaris::taskstore::read_journal(f.program.path());
    QCOMPARE(journal.size(), std::size_t{2});
    QCOMPARE(journal.back().entry.event, telmaris::taskstore::journal_event::copy_restored);
    QCOMPARE(journal.back().entry.copy_path, std::string("rclone:nas:backups/src_03.12.2026"));
}

// rclone's copyto, right for a file, drops a folder's empty folders: the folder the listing
// showed is fetched as a folder.
void tst_remote_copies_window::a_folder_picked_inside_the_copy_keeps_its_empty_folders() {
    remote_fixture f;
    fs::create_directories(f.backups() / "src_03.12.2026" / "docs" / "empty" / "deeper");
    f.open();
    f.listed_when_answered();
    const QModelIndex docs = f.top_entry(QStringLiteral("docs"));
    QVERIFY(docs.isValid());
    test::control<QTreeView>(*f.window, "contents")->setCurrentIndex(docs);
    f.dialogs.folders = {q(f.disk / "chosen")};
    test::click(*f.window, "restore_to");
    QCOMPARE(f.result(), QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "docs"));
    QCOMPARE(test::names_in(f.disk / "chosen" / "docs"),
             (std::vector<std::string>{"b.txt", "empty"}));
    QVERIFY(fs::is_directory(f.disk / "chosen" / "docs" / "empty" / "deeper"));
    QCOMPARE(test::file_text(f.disk / "chosen" / "docs" / "b.txt"), std::string("beta"));

    // A file picked inside is fetched by itself, under its own name.
    f.listed_when_answered();
    const QModelIndex file = f.top_entry(QStringLiteral("a.bin"));
    QVERIFY(file.isValid());
    test::control<QTreeView>(*f.window, "contents")->setCurrentIndex(file);
    f.dialogs.folders = {q(f.disk / "chosen")};
    test::click(*f.window, "restore_to");
    QCOMPARE(f.result(), QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "a.bin"));
    QCOMPARE(test::file_text(f.disk / "chosen" / "a.bin"), all_bytes());
    QCOMPARE(test::names_in(f.disk / "chosen"), (std::vector<std::string>{"a.bin", "docs"}));
}

void tst_remote_copies_window::
    a_name_that_exists_is_asked_about_and_refused_by_the_runner_unless_agreed() {
    remote_fixture f;
    // The chosen folder already has a src, with a file that the copy lacks, so any replacing or
    // merging would show.
    fs::create_directories(f.disk / "chosen" / "src");
    test::write_file(f.disk / "chosen" / "src" / "mine.txt", "mine");
    f.open();
    f.listed_when_answered();
    f.dialogs.folders = {q(f.disk / "chosen")};
    f.dialogs.confirmations = {false};
    test::click(*f.window, "restore_to");
    QCOMPARE(f.dialogs.questions.size(), 1);
    QVERIFY(f.dialogs.questions.front().contains(QStringLiteral("«src»")));
    // A refusal must leave no job behind. The jobs folder may not exist yet, and then its names
    // are not asked for.
    QVERIFY(!fs::exists(f.program / "jobs") || test::names_in(f.program / "jobs").empty());

    // Named after the question was answered: the runner replaces nothing it was not told to.
    const telmaris::config::found_copy copy = [&] {
        // Filled in by hand with no more than the job needs, because this half of the test goes
        // past the window and its question.
        telmaris::config::found_copy chosen;
        chosen.remote = true;
        chosen.path = "rclone:nas:backups/src_03.12.2026";
        chosen.name = "src_03.12.2026";
        return chosen;
    }();
    const std::optional<telmaris::jobs::restore_job> job = telmaris::config::restore_to_job(
        f.source_item, 1, {copy, {}}, telmaris::platform::path_text(f.disk / "chosen"),
        std::nullopt, telmaris::platform::native_profile());
    QVERIFY(job);
    const fs::path jobs_folder = telmaris::jobs::jobs_folder_of(f.program.path());
    // An empty return means that the runner was started; anything else would be the reason it was
    // not.
    QVERIFY(
        !telmaris::jobs::start_restore(jobs_folder, telmaris::platform::job_runner_path(), *job));
    std::optional<telmaris::jobs::restore_result> ended;
    // The runner is a separate process that leaves its result in the jobs folder, so this wait
    // needs no event loop. The assignment inside the condition keeps the result that ended the
    // wait.
    QVERIFY(test::eventually([&] {
        return (ended = telmaris::jobs::read_restore_result(jobs_folder, job->id)).has_value();
    }));
    QCOMPARE(ended->failure.kind, telmaris::jobs::reason_kind::restore_target_exists);
    // The user's file is alone in its folder as before, and the refused restore has left nothing
    // beside it.
    QCOMPARE(test::names_in(f.disk / "chosen" / "src"), std::vector<std::string>{"mine.txt"});
    QCOMPARE(test::names_in(f.disk / "chosen"), std::vector<std::string>{"src"});
}

void tst_remote_copies_window::
    the_server_down_is_told_in_russian_and_leaves_nothing_in_the_chosen_folder() {
    remote_fixture f;
    f.open();
    f.listed_when_answered();
    // Stopped only after the list has arrived, so that a copy can still be chosen and the failure
    // falls on the restore.
    f.remote->stop();
    f.dialogs.folders = {q(f.disk / "chosen")};
    test::click(*f.window, "restore_to");
    const QString told =
        QStringLiteral("Не восстановлено: удалённое хранилище «nas:backups/src_03.12.2026» не "
                       "отвечает: нет сети или сервер выключен");
    QCOMPARE(f.result(), told);
    // The same words go to the label and to one message box.
    QCOMPARE(f.dialogs.messages, QStringList{told});
    QCOMPARE(test::names_in(f.disk / "chosen"), std::vector<std::string>{});
    // The job's own files are cleared away after a failure too.
    QCOMPARE(test::names_in(f.program / "jobs"), std::vector<std::string>{});
    // The list read again after the job tells the same where the copies would be.
    QCOMPARE(f.listed_when_answered(),
             (QStringList{QStringLiteral("Хранилище №1: rclone:nas:backups"),
                          QStringLiteral("    Список копий получить не удалось: ") + unreachable}));
    // With no copy in the list there is nothing to restore or check, so all three buttons must be
    // off.
    for (const char* name : {"restore_to", "restore_in_place", "check"}) {
        QVERIFY2(!test::control<QPushButton>(*f.window, name)->isEnabled(), name);
    }
}

void tst_remote_copies_window::
    a_server_gone_during_a_restore_is_told_a_minute_on_and_leaves_nothing() {
    remote_fixture f;
    // Enough files that the fetch is still under way when the server goes.
    const fs::path copy = f.backups() / "src_03.12.2026";
    // 20 folders of 100 files make 2000. Each has its own text: the file 7 in folder 3 holds "file
    // 307".
    for (int d = 0; d < 20; ++d) {
        fs::create_directories(copy / "many" / std::to_string(d));
        for (int k = 0; k < 100; ++k) {
            test::write_file(copy / "many" / std::to_string(d) / (std::to_string(k) + ".txt"),
                             "file " + std::to_string(d * 100 + k));
        }
    }
    f.open();
    f.listed_when_answered();
    f.dialogs.folders = {q(f.disk / "chosen")};
    test::click(*f.window, "restore_to");
    // The files fetched so far, in the staging folder in the chosen folder.
    const auto fetched = [&] {
        int count = 0;
        // The runner changes this folder while it is being counted. With an error code a vanished
        // entry merely ends the count early, to be repeated at the next attempt, where an
        // exception would end the test.
        std::error_code error;
        for (fs::recursive_directory_iterator it(f.disk / "chosen", error), end;
             !error && it != end; it.increment(error)) {
            count += it->is_regular_file(error) ? 1 : 0;
        }
        return count;
    };
    // 20 files out of some 2000 show that the fetch has begun and is far from finished.
    QVERIFY2(test::eventually([&] { return fetched() >= 20; }), "the fetch never began");
    f.remote->stop();
    // rclone alone would go on trying file after file; the job gives it up a minute on.
    auto* result = test::control<QLabel>(*f.window, "result");
    // Waits here for up to 150 seconds instead of calling `f.result()`, because the job itself
    // needs a minute before it gives up.
    QTRY_VERIFY_WITH_TIMEOUT(!result->text().isEmpty() && !result->text().endsWith(QChar(0x2026)),
                             150 * 1000);
    QCOMPARE(result->text(),
             QStringLiteral("Не восстановлено: удалённое хранилище «nas:backups/src_03.12.2026» "
                            "не отвечает: нет сети или сервер выключен"));
    QCOMPARE(test::names_in(f.disk / "chosen"), std::vector<std::string>{});
    // The journal gives the cause in English, while the window told the user in Russian.
    const std::string journal = test::file_text(f.program / "runs.log");
    QVERIFY2(journal.find("stopped answering for a minute") != std::string::npos, journal.c_str());
}

void tst_remote_copies_window::a_check_compares_the_copy_with_its_source_through_rclone() {
    remote_fixture f;
    f.open();
    f.listed_when_answered();
    test::click(*f.window, "check");
    QCOMPARE(f.result(),
             QStringLiteral("Копия в порядке: совпадает с источником (rclone:nas:backups/"
                            "src_03.12.2026)"));
    // Four bytes, as many as "beta", so the sizes agree and the difference has to be found in the
    // content. With new.txt, which the copy lacks, that makes the two files reported.
    test::write_file(f.disk / "src" / "docs" / "b.txt", "bet!");
    test::write_file(f.disk / "src" / "new.txt", "new");
    f.listed_when_answered();
    test::click(*f.window, "check");
    QCOMPARE(f.result(), QStringLiteral("Копия отличается от источника: файлов — 2: docs/b.txt "
                                        "(содержимое), new.txt (нет в копии)"));
    f.listed_when_answered();
    // The list was read again after the check: the same copy is still chosen, and its row now
    // carries the verdict.
    QCOMPARE(f.current()->text(0), QStringLiteral("src_03.12.2026"));
    QVERIFY2(f.current()->text(4).contains(QStringLiteral(" — отличается: файлов — 2: ")),
             qPrintable(f.current()->text(4)));
}

void tst_remote_copies_window::in_place_sets_the_source_aside_and_puts_the_copy_there() {
    remote_fixture f;
    // Makes the source differ from the copy, so that the two can be told apart afterwards: "beta"
    // has to be in place and "changed" in the folder set aside.
    test::write_file(f.disk / "src" / "docs" / "b.txt", "changed");
    f.open();
    f.listed_when_answered();
    f.dialogs.confirmations = {true};
    test::click(*f.window, "restore_in_place");
    QVERIFY(
        f.dialogs.questions.front().contains(QStringLiteral("rclone:nas:backups/src_03.12.2026")));
    QVERIFY(f.result().startsWith(QStringLiteral("Восстановлено: ")));
    QCOMPARE(test::file_text(f.disk / "src" / "docs" / "b.txt"), std::string("beta"));
    const std::vector<std::string> beside = test::names_in(f.disk.path());
    // In order of name: chosen, src, and the source set aside, whose name begins with src and
    // therefore comes third.
    QCOMPARE(beside.size(), std::size_t{3});
    QVERIFY(beside[2].starts_with("src.перед-восстановлением-"));
    QCOMPARE(test::file_text(f.disk / telmaris::platform::to_path(beside[2]) / "docs" / "b.txt"),
             std::string("changed"));
}

void tst_remote_copies_window::a_7_zip_archive_at_the_remote_is_fetched_and_extracted() {
    // Only this test packs an archive, so the others still run where 7zz is missing.
    if (!test::on_path("7zz")) {
        QSKIP("7zz is not installed (Debian package 7zip)");
    }
    remote_fixture f;
    // Set before `open()`, so that the window and the jobs it starts treat this destination as one
    // that keeps archives.
    f.source_item.arc_on1 = 1;
    f.source_item.arc_cmd1 = "7zz a -bso0";
    // As a copy job packs the folder: handed the source's path.
    QCOMPARE(QProcess::execute(QStringLiteral("7zz"),
                               {QStringLiteral("a"), QStringLiteral("-bso0"),
                                q(f.backups() / "src_04.12.2026.7z"), q(f.disk / "src")}),
             0);
    f.open();
    f.listed_when_answered();
    // Dated a day after the newest folder copy, so the archive is the one chosen without a click.
    QCOMPARE(f.current()->text(0), QStringLiteral("src_04.12.2026.7z"));
    // An archive at the remote is not opened for viewing; a note stands where the tree would be.
    QCOMPARE(test::control<QLabel>(*f.window, "contents_note")->text(),
             telmaris::config::remote_archive_text());
    f.dialogs.folders = {q(f.disk / "chosen")};
    test::click(*f.window, "restore_to");
    QCOMPARE(f.result(), QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "src"));
    // Just the extracted folder: the fetched archive must not stay beside it.
    QCOMPARE(test::names_in(f.disk / "chosen"), std::vector<std::string>{"src"});
    QCOMPARE(test::file_text(f.disk / "chosen" / "src" / "a.bin"), all_bytes());
    f.listed_when_answered();
    // The check works on the archive too, and reports it under its remote name, not that of a
    // local download.
    test::click(*f.window, "check");
    QCOMPARE(f.result(), QStringLiteral("Копия в порядке: совпадает с источником "
                                        "(rclone:nas:backups/src_04.12.2026.7z)"));
    QCOMPARE(test::names_in(f.program / "jobs"), std::vector<std::string>{});
}

void tst_remote_copies_window::rclone_not_found_is_told_where_the_copies_would_be() {
    remote_fixture f;
    // A path inside the fixture's own folder where nothing was created. It is set through
    // options.ini before the window opens, so the rclone that the test itself found on PATH is not
    // used, and the note quotes this path.
    const std::string missing = telmaris::platform::path_text(f.disk / "no-rclone");
    telmaris::taskstore::options options;
    options.set("rclone", missing);
    QVERIFY(telmaris::taskstore::write_options(f.program.path(), options));
    f.open();
    QCOMPARE(f.listed_when_answered(),
             (QStringList{QStringLiteral("Хранилище №1: rclone:nas:backups"),
                          QStringLiteral("    Список копий получить не удалось: программа "
                                         "rclone не найдена: «") +
                              QString::fromStdString(missing) +
                              QStringLiteral("»; установите её (в Windows достаточно положить "
                                             "rclone.exe рядом с Config.exe) или укажите путь к "
                                             "ней строкой rclone=<путь> в options.ini")}));
}

void tst_remote_copies_window::rclones_listing_is_read_with_its_times() {
    // Two entries in the form rclone prints them: a folder with size -1 and a time with fraction
    // and offset, and a file with a plain UTC time.
    const std::optional<std::vector<telmaris::config::remote_entry>> entries =
        telmaris::config::parse_remote_listing(
            R"([{"Path":"src_01.12.2026","Name":"src_01.12.2026","Size":-1,)"
            R"("ModTime":"2026-12-01T10:00:00.123456789+01:00","IsDir":true},)"
            R"({"Path":"src.7z","Name":"src.7z","Size":12,"ModTime":"2026-12-01T09:00:00Z",)"
            R"("IsDir":false}])");
    QVERIFY(entries);
    QCOMPARE(entries->size(), std::size_t{2});
    // 10:00 at +01:00 is 09:00 UTC, so both entries come to 1796115600 seconds; the fraction is
    // dropped.
    QCOMPARE((*entries)[0].modified, std::int64_t{1796115600});
    QVERIFY((*entries)[0].folder);
    // The size is unsigned, so a folder's -1 has to become 0; converted as it is, it would be an
    // enormous number.
    QCOMPARE((*entries)[0].size, std::uintmax_t{0});
    QCOMPARE((*entries)[1].modified, std::int64_t{1796115600});
    QCOMPARE((*entries)[1].size, std::uintmax_t{12});
    // A text that is not JSON gives no value at all, which keeps a failed listing apart from an
    // empty one.
    QVERIFY(!telmaris::config::parse_remote_listing("2026/12/24 ERROR : not json"));
}

void tst_remote_copies_window::the_versions_of_a_file_are_read_from_each_copys_tree() {
    remote_fixture f;
    // a.bin as it was on the 1st and the 3rd, gone from the copy of the 2nd.
    fs::remove(f.backups() / "src_02.12.2026" / "a.bin");
    // Two days back, so the time shown cannot be mistaken for that of the files' creation in this
    // test. Both copies get the same one.
    const auto then = fs::last_write_time(f.disk / "src" / "a.bin") - std::chrono::hours(48);
    for (const char* day : {"01.12.2026", "03.12.2026"}) {
        fs::last_write_time(f.backups() / (std::string("src_") + day) / "a.bin", then);
    }
    f.open();
    f.listed_when_answered();
    const QModelIndex file = f.top_entry(QStringLiteral("a.bin"));
    QVERIFY(file.isValid());
    test::control<QTreeView>(*f.window, "contents")->setCurrentIndex(file);
    // Works on the entry selected in the tree, so the selection has to come first.
    test::click(*f.window, "versions");
    auto* versions = f.window->findChild<QWidget*>(QStringLiteral("versions_window"),
                                                   Qt::FindDirectChildrenOnly);
    QVERIFY(versions != nullptr);
    auto* list = test::control<QTreeWidget>(*versions, "versions_list");
    // The rows appear only after rclone has answered, hence the wait with the event loop running.
    QVERIFY(test::eventually([&] {
        QApplication::processEvents();
        return list->topLevelItemCount() > 0;
    }));
    QStringList rows;
    for (int k = 0; k < list->topLevelItemCount(); ++k) {
        rows.append(list->topLevelItem(k)->text(0) + QLatin1Char('|') +
                    list->topLevelItem(k)->text(1));
    }
    // Newest first, with a row for the gap between the two versions. A gap of a single copy begins
    // and ends on the same date, and its size column is empty, so that row ends in the bare
    // separator.
    QCOMPARE(rows, (QStringList{QStringLiteral("03.12.2026|256 байт"),
                                QStringLiteral("нет в копиях с 02.12.2026 по 02.12.2026|"),
                                QStringLiteral("01.12.2026|256 байт")}));
    QCOMPARE(list->topLevelItem(0)->text(2),
             QFileInfo(QString::fromStdString((f.backups() / "src_03.12.2026" / "a.bin").string()))
                 .lastModified()
                 .toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

QTEST_MAIN(tst_remote_copies_window)
#include "tst_remote_copies_window.moc"
