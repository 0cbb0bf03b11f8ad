// The copies window: the copies it lists, what it asks before a restore, and the jobs it starts
// through the real job runner.
#include "config/copies_texts.h"
#include "config/copies_window.h"
#include "jobs/job_files.h"
#include "jobs/restore_job.h"
#include "platform/file_ops.h"
#include "platform/local_time.h"
#include "platform/process.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/thinning.h"
#include "tests/config/form1_harness.h"
#include "tests/support/eventually.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>

using telmaris::config::copies_window;
using telmaris::taskstore::task_item;
using telmaris::test::form1_harness;
using telmaris::test::item;
namespace fs = std::filesystem;

namespace {

// QString::fromStdString reads UTF-8, so the text goes through path_text rather than through
// path::string(), which on Windows gives the system code page and would spoil the Russian names
// used below.
QString q(const fs::path& path) {
    return QString::fromStdString(telmaris::platform::path_text(path));
}

// A folder item whose destination keeps all its dated copies, and three copies of it on disk.
struct copies_fixture {
    // The tests count what stands directly in this folder. After the fixture that is "dest" and
    // "src", so a third entry in a test is something the test or a restore put there.
    telmaris::test::temp_folder disk;
    // Names disk/src as the source and disk/dest as the first destination. Tests that need an
    // archiver or a second destination change a copy of it, so the fixture's own item stays as
    // built.
    task_item source_item;

    copies_fixture() {
        fs::create_directories(disk / "src" / "docs");
        telmaris::test::write_file(disk / "src" / "a.txt", "alpha");
        telmaris::test::write_file(disk / "src" / "docs" / "b.txt", "beta");
        source_item = item(telmaris::platform::path_text(disk / "src"), 2,
                           telmaris::platform::path_text(disk / "dest"));
        // The copies below carry names made of "src_" and a date, which is the form the list is
        // expected to recognise for a dated destination. With these two fields set, three copies
        // may stand side by side and the list shows them all.
        source_item.add_date1 = 1;
        source_item.keep_all1 = 1;
        fs::create_directories(disk / "dest");
        // The days are made in the order 1, 3, 2 on purpose. The list has to show 3, 2, 1, which
        // is neither the order of creation nor its reverse, so a list that merely followed the
        // disk in either direction would be caught.
        for (const char* day : {"01.12.2026", "03.12.2026", "02.12.2026"}) {
            const fs::path copy = disk / "dest" / (std::string("src_") + day);
            fs::copy(disk / "src", copy, fs::copy_options::recursive);
            for (const char* name : {"a.txt", "docs/b.txt"}) {
                // fs::copy gives the copied files new times. They are set back to the source's
                // because versions are told apart by size and time: with the times equal, b.txt is
                // one version across all three copies, as a later test expects.
                fs::last_write_time(copy / name, fs::last_write_time(disk / "src" / name));
            }
        }
    }
    // The newest of the fixture's own copies, and the row the window selects at first. Tests that
    // add a copy or an archive of the 4th have a newer one, so this path is not the selected row
    // there.
    fs::path newest() const { return disk / "dest" / "src_03.12.2026"; }
};

// The window Form1's button opened.
copies_window* opened(const form1_harness& h) {
    // The button's handler has the window built before click returns, so it can be looked up at
    // once, without waiting. The harness must have been started first, since the button belongs to
    // its window.
    h.click("copies");
    auto* window = dynamic_cast<copies_window*>(
        h.window->findChild<QWidget*>(QStringLiteral("copies_window")));
    // QVERIFY leaves its function with a plain return, which a function that returns a pointer
    // cannot use. Throwing ends the test here instead of letting the caller go on with a null
    // window.
    if (window == nullptr) {
        throw std::runtime_error("no copies window");
    }
    return window;
}

// Takes the first column of the top-level rows from top to bottom. The destination's heading is
// one of these rows, so a destination with three copies gives four strings.
QStringList listed(const copies_window& window) {
    auto* list = telmaris::test::control<QTreeWidget>(window, "copies_list");
    QStringList rows;
    for (int k = 0; k < list->topLevelItemCount(); ++k) {
        rows.append(list->topLevelItem(k)->text(0));
    }
    return rows;
}

// Waits for a running job to end and returns what the window says of it. The running text ends in
// an ellipsis, and it must already be set when this is called: a label still holding an older
// result would satisfy the wait at once. If the wait gives up, the unfinished text is returned and
// the caller's comparison shows it.
QString result_of(const copies_window& window) {
    QLabel* result = telmaris::test::control<QLabel>(window, "result");
    telmaris::test::eventually([&] {
        // The job's end reaches the window through its event loop. Nothing else turns that loop
        // while a test waits, so without this call the label would keep its running text.
        QApplication::processEvents();
        return !result->text().endsWith(QChar(0x2026));
    });
    return result->text();
}

// The entry called `name` at the top of the chosen copy's content, once the view shows it.
QModelIndex entry_named(QTreeView& contents, const QString& name) {
    QModelIndex found;
    telmaris::test::eventually([&] {
        QApplication::processEvents();
        // The model is fetched anew on each round instead of once before the wait, so a model the
        // window swaps in meanwhile is the one searched.
        const QAbstractItemModel& files = *contents.model();
        for (int row = 0; row < files.rowCount(contents.rootIndex()); ++row) {
            const QModelIndex at = files.index(row, 0, contents.rootIndex());
            if (at.data().toString() == name) {
                found = at;
            }
        }
        return found.isValid();
    });
    return found;
}

} // namespace

// QtTest runs each private slot as one test, in the order declared. Tests that use the disk build
// their own temporary folder and window, so none depends on files left by another. Most start a
// full Form1 through the harness and click its button; the others construct the window directly
// with fake dialogs, where they need their own opener or no journal.
class tst_copies_window : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keep_all_copies_are_listed_newest_first();
    void a_name_that_exists_is_asked_about_and_kept_on_no();
    void a_folder_picked_in_the_copy_is_restored_alone();
    void in_place_asks_naming_both_paths_and_sets_the_source_aside();
    void a_check_tells_what_differs_in_the_window_and_the_list();
    void a_failed_restore_is_told_in_russian();
    void a_journaled_check_is_told_in_russian();
    void one_file_of_a_7_zip_archive_is_restored_alone();
    void a_7_zip_archive_is_checked_against_the_source();
    void another_archivers_archive_can_only_be_opened();
    void an_archive_is_listed_in_the_background_the_chosen_one_shown();
    void sizes_are_told_with_russian_byte_forms();
    void an_undated_copy_is_dated_when_it_was_made();
    void planted_restores_rename_and_remove_nothing();
    void the_versions_of_a_file_are_listed_and_an_older_one_restored_in_place();
    void a_name_found_in_the_copies_shows_its_versions();
    void a_thinned_destination_tells_what_its_rule_keeps_as_edited();
    void a_path_gone_from_the_source_is_typed_or_picked_for_its_versions();
    void a_restore_asked_while_one_runs_is_refused_with_a_warning();
};

void tst_copies_window::keep_all_copies_are_listed_newest_first() {
    copies_fixture f;
    form1_harness h;
    h.write_task({f.source_item});
    h.start(telmaris::platform::native_profile());
    // Only the oldest is in the ledger: the others are found by their names.
    QVERIFY(telmaris::taskstore::write_ledger(
        h.folder.path(),
        {{1, 1, telmaris::platform::path_text(f.disk / "dest" / "src_01.12.2026")}}));
    // The editor is moved before the copies window opens, because the last check compares the
    // centres of the two frames. Moving it afterwards would say nothing about where the window
    // chose to appear.
    h.window->move(300, 200);
    copies_window* window = opened(h);
    QCOMPARE(listed(*window),
             (QStringList{QStringLiteral("Хранилище №1: ") + q(f.disk / "dest"),
                          QStringLiteral("src_03.12.2026"), QStringLiteral("src_02.12.2026"),
                          QStringLiteral("src_01.12.2026")}));
    auto* list = telmaris::test::control<QTreeWidget>(*window, "copies_list");
    // The newest copy is already selected when the window opens. The restore and check tests rely
    // on this: they click their buttons without choosing a row first.
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("src_03.12.2026"));
    QCOMPARE(list->currentItem()->text(3), QStringLiteral("2"));
    QCOMPARE(list->currentItem()->text(4), QStringLiteral("не проверялась"));
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Копии «") + q(f.disk / "src") + QStringLiteral("»"));
    // Opened over the editor, whatever corner of the screen the editor stands in.
    const QPoint off = window->frameGeometry().center() - h.window->frameGeometry().center();
    // manhattanLength adds the two distances, so the 40 pixels are shared between the directions:
    // 25 across and 15 down passes, 25 and 16 does not.
    QVERIFY2(off.manhattanLength() <= 40,
             qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
}

// Runs the same restore twice against a folder where the name is taken. After a "no" the disk and
// the jobs folder must be as before; after a "yes" the old folder is set aside whole and the copy
// takes its place.
void tst_copies_window::a_name_that_exists_is_asked_about_and_kept_on_no() {
    copies_fixture f;
    form1_harness h;
    h.write_task({f.source_item});
    h.start(telmaris::platform::native_profile());
    // A whole copy is restored under the source's name, "src", not under its dated name. A folder
    // called "src" in the chosen place is therefore what brings up the question.
    fs::create_directories(f.disk / "chosen" / "src");
    telmaris::test::write_file(f.disk / "chosen" / "src" / "mine.txt", "mine");
    copies_window* window = opened(h);

    // The fake dialogs answer from these lists while the click is being handled, so both answers
    // must be laid out before it. The question can be examined right after the click, with no
    // wait.
    h.dialogs.folders = {q(f.disk / "chosen")};
    h.dialogs.confirmations = {false};
    telmaris::test::click(*window, "restore_to");
    QCOMPARE(h.dialogs.questions.size(), 1);
    QVERIFY(h.dialogs.questions.front().contains(q(f.disk / "chosen")));
    QVERIFY(h.dialogs.questions.front().contains(QStringLiteral("«src»")));
    QCOMPARE(telmaris::test::names_in(f.disk / "chosen" / "src"),
             std::vector<std::string>{"mine.txt"});
    // The jobs folder may not have been made yet, so its existence is tested before it is listed.
    // Either way no restore description may remain after a refusal.
    QVERIFY(!fs::exists(h.folder / "jobs") || telmaris::test::names_in(h.folder / "jobs").empty());

    h.dialogs.folders = {q(f.disk / "chosen")};
    h.dialogs.confirmations = {true};
    telmaris::test::click(*window, "restore_to");
    QCOMPARE(result_of(*window), QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "src"));
    // mine.txt is missing from the restored folder, which shows that the old folder was replaced
    // and not merged with the copy.
    QCOMPARE(telmaris::test::names_in(f.disk / "chosen" / "src"),
             (std::vector<std::string>{"a.txt", "docs"}));
    // What stood there is set aside under the name the question told, with its files.
    const std::vector<std::string> beside = telmaris::test::names_in(f.disk / "chosen");
    QCOMPARE(beside.size(), std::size_t{2});
    // This index relies on names_in giving sorted names: "src" comes before the longer name that
    // begins with it, so the folder set aside is the second. The rest of its name varies, so the
    // prefix is compared here and the full name is looked for in the question.
    QVERIFY(beside[1].starts_with("src.перед-восстановлением-"));
    QVERIFY(h.dialogs.questions.back().contains(QString::fromStdString(beside[1])));
    // The name is UTF-8 with Russian letters, so it goes through to_path. Building an fs::path
    // from the plain string would read it in the system code page on Windows.
    QCOMPARE(telmaris::test::file_text(f.disk / "chosen" / telmaris::platform::to_path(beside[1]) /
                                       "mine.txt"),
             std::string("mine"));
    // Told where the editor tells its copies too, first, and kept there when the journal's new
    // line refreshes the status.
    const QString restored = QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "src");
    QVERIFY(h.control<QLabel>("copy_status")->toolTip().startsWith(restored));
    QVERIFY(h.append_journal({telmaris::taskstore::journal_event::item_started,
                              1,
                              0,
                              f.source_item.source,
                              {},
                              "run-now"}));
    QTest::qWait(1500); // past the window's gathering of change notices
    QVERIFY(h.control<QLabel>("copy_status")->toolTip().startsWith(restored));
}

// What is selected in the contents decides what is restored. With "docs" current, the folder lands
// directly in the chosen place as chosen/docs, without the "src" level above it and without its
// neighbour a.txt.
void tst_copies_window::a_folder_picked_in_the_copy_is_restored_alone() {
    copies_fixture f;
    form1_harness h;
    h.write_task({f.source_item});
    h.start(telmaris::platform::native_profile());
    copies_window* window = opened(h);
    auto* contents = telmaris::test::control<QTreeView>(*window, "contents");
    QModelIndex docs;
    // The copy's entries appear while the event loop runs, so the search is repeated until "docs"
    // is there. Setting an invalid index instead would leave nothing picked and the whole copy
    // would be restored.
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        const QAbstractItemModel& files = *contents->model();
        for (int row = 0; row < files.rowCount(contents->rootIndex()); ++row) {
            const QModelIndex at = files.index(row, 0, contents->rootIndex());
            if (at.data().toString() == QStringLiteral("docs")) {
                docs = at;
            }
        }
        return docs.isValid();
    }));
    contents->setCurrentIndex(docs);
    h.dialogs.folders = {q(f.disk / "chosen")};
    // The folder has to exist before the restore starts. A chosen folder that is missing makes the
    // job fail, as a_failed_restore_is_told_in_russian shows.
    fs::create_directories(f.disk / "chosen");
    telmaris::test::click(*window, "restore_to");
    QCOMPARE(result_of(*window), QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "docs"));
    QCOMPARE(telmaris::test::names_in(f.disk / "chosen"), std::vector<std::string>{"docs"});
    QCOMPARE(telmaris::test::file_text(f.disk / "chosen" / "docs" / "b.txt"), std::string("beta"));
    // Nothing called "docs" stood in the chosen folder, so there was nothing to set aside and
    // nothing to ask.
    QVERIFY(h.dialogs.questions.isEmpty());
}

void tst_copies_window::in_place_asks_naming_both_paths_and_sets_the_source_aside() {
    copies_fixture f;
    form1_harness h;
    h.write_task({f.source_item});
    h.start(telmaris::platform::native_profile());
    // The copies keep "alpha" while the source now says "changed". The two texts tell afterwards
    // which file came from the copy and which was set aside.
    telmaris::test::write_file(f.disk / "src" / "a.txt", "changed");
    copies_window* window = opened(h);

    h.dialogs.confirmations = {false};
    telmaris::test::click(*window, "restore_in_place");
    QCOMPARE(h.dialogs.questions.size(), 1);
    const QString question = h.dialogs.questions.front();
    // The question must hold three things: the path to be replaced, the copy that replaces it, and
    // the start of the name under which the present source will be kept.
    QVERIFY2(question.contains(q(f.disk / "src")) && question.contains(q(f.newest())) &&
                 question.contains(QStringLiteral("src.перед-восстановлением-")),
             qPrintable(question));
    // Declining leaves the source as it was, with its changed text. This has to be read before the
    // second click, which replaces the file.
    QCOMPARE(telmaris::test::file_text(f.disk / "src" / "a.txt"), std::string("changed"));

    h.dialogs.confirmations = {true};
    telmaris::test::click(*window, "restore_in_place");
    QVERIFY(result_of(*window).startsWith(QStringLiteral("Восстановлено: ")));
    QCOMPARE(telmaris::test::file_text(f.disk / "src" / "a.txt"), std::string("alpha"));
    // The folder now holds "dest", "src" and the source set aside, in that sorted order, so the
    // last is at index 2. It stands beside the source, not inside it.
    const std::vector<std::string> beside = telmaris::test::names_in(f.disk.path());
    QCOMPARE(beside.size(), std::size_t{3});
    QVERIFY(beside[2].starts_with("src.перед-восстановлением-"));
    QCOMPARE(telmaris::test::file_text(f.disk / telmaris::platform::to_path(beside[2]) / "a.txt"),
             std::string("changed"));
}

// Follows one check to the three places that tell its outcome: the result label, the last-check
// column of the copy's row, and a message box.
void tst_copies_window::a_check_tells_what_differs_in_the_window_and_the_list() {
    copies_fixture f;
    form1_harness h;
    h.write_task({f.source_item});
    h.start(telmaris::platform::native_profile());
    // Both files are removed from the copy but the folder "docs" stays. The expected count is 2,
    // so a file missing below a folder is reported by its own path and the emptied folder adds
    // nothing.
    fs::remove(f.newest() / "a.txt");
    fs::remove(f.newest() / "docs" / "b.txt");
    copies_window* window = opened(h);
    telmaris::test::control<QCheckBox>(*window, "compare_all")->setChecked(true);
    telmaris::test::click(*window, "check");
    // A file below a folder is named with the system's own separator.
    const QString differ =
        telmaris::platform::native_profile() == telmaris::platform::platform_profile::windows
            ? QStringLiteral("файлов — 2: a.txt (нет в копии), docs\\b.txt (нет в копии)")
            : QStringLiteral("файлов — 2: a.txt (нет в копии), docs/b.txt (нет в копии)");
    QCOMPARE(result_of(*window), QStringLiteral("Копия отличается от источника: ") + differ);
    // The row is looked up after the check has ended, so this also shows that the checked copy is
    // still the selected one when its new outcome appears in the list.
    auto* list = telmaris::test::control<QTreeWidget>(*window, "copies_list");
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("src_03.12.2026"));
    // The column begins with the moment of the check, which varies from run to run, so just the
    // end of the text is compared. The part after it has the same wording as the result label.
    QVERIFY2(list->currentItem()->text(4).endsWith(QStringLiteral(" — отличается: ") + differ),
             qPrintable(list->currentItem()->text(4)));
    QCOMPARE(h.dialogs.messages.size(), 1);
}

void tst_copies_window::a_failed_restore_is_told_in_russian() {
    copies_fixture f;
    form1_harness h;
    h.write_task({f.source_item});
    h.start(telmaris::platform::native_profile());
    copies_window* window = opened(h);
    // The chosen folder is gone by the time the runner looks.
    h.dialogs.folders = {q(f.disk / "gone")};
    // "gone" is never created. Nothing in the window stops the restore beforehand: the job is
    // started, fails, and its reason comes back to be told in Russian.
    telmaris::test::click(*window, "restore_to");
    const QString told = QStringLiteral("Не восстановлено: папки «") + q(f.disk / "gone") +
                         QStringLiteral("», в которую восстанавливается копия, не существует");
    QCOMPARE(result_of(*window), told);
    QCOMPARE(h.dialogs.messages, QStringList{told});
    QVERIFY(h.control<QLabel>("copy_status")->toolTip().startsWith(told));
    // The failed restore must not make the missing folder on its way, and the next line shows that
    // it leaves neither a description nor a result in the jobs folder.
    QVERIFY(!fs::exists(f.disk / "gone"));
    QCOMPARE(telmaris::test::names_in(h.folder / "jobs"), std::vector<std::string>{});
}

// The journal's word on a check, as the list tells it: a reason by its kind, a line written
// before kinds by its English.
void tst_copies_window::a_journaled_check_is_told_in_russian() {
    // A detail begins with "same", "differs:" or "could not check:". The word alone does not
    // settle the wording: "differs:" followed by the kind archive-damaged is told as a damaged
    // copy, not as a difference. A reason without a known kind keeps its English text behind a
    // Russian lead-in.
    const struct {
        const char* detail;
        QString told;
        // The default lets a case give just its two texts and be told as on posix. The one case
        // that names windows has the same detail as its neighbour, so the pair differs in the
        // separator alone.
        telmaris::platform::platform_profile profile = telmaris::platform::platform_profile::posix;
    } cases[] = {
        {"same", QStringLiteral("24.12.2026 10:05 — совпадает")},
        // The runner's '/' between steps is shown as the system's own separator.
        {"differs: 1 files: Фото и сканы/скан паспорта.jpg (content)",
         QStringLiteral("24.12.2026 10:05 — отличается: файлов — 1: Фото и сканы\\скан "
                        "паспорта.jpg (содержимое)"),
         telmaris::platform::platform_profile::windows},
        {"differs: 1 files: Фото и сканы/скан паспорта.jpg (content)",
         QStringLiteral("24.12.2026 10:05 — отличается: файлов — 1: Фото и сканы/скан "
                        "паспорта.jpg (содержимое)")},
        {"differs: 2 files: a.txt (content), b (only in the copy)",
         QStringLiteral("24.12.2026 10:05 — отличается: файлов — 2: a.txt (содержимое), b (только "
                        "в копии)")},
        {"differs: archive-damaged archive=\"/b/src.7z\" status=\"2\" line=\"ERROR: a: x\": the "
         "archive is damaged: ERROR: a: x",
         QStringLiteral("24.12.2026 10:05 — повреждена: архив «/b/src.7z» повреждён (проверка "
                        "завершилась с кодом 2): ERROR: a: x")},
        {"could not check: copy-not-compared path=\"/b/д\" error=\"Input/output error\": the "
         "copy could not be compared: Input/output error",
         QStringLiteral("24.12.2026 10:05 — не проверена: копию не удалось сравнить с источником: "
                        "«/b/д» не читается (ошибка системы: Input/output error)")},
        {"could not check: the copy could not be compared: x",
         QStringLiteral("24.12.2026 10:05 — не проверена: подробности (по-английски): the copy "
                        "could not be compared: x")},
    };
    for (const auto& c : cases) {
        // A journaled check is the time, a tab and the detail. "2026-12-24 10:05:31" becomes
        // "24.12.2026 10:05": the order is turned round and the seconds are dropped.
        QCOMPARE(telmaris::config::last_check_text(std::string("2026-12-24 10:05:31\t") + c.detail,
                                                   c.profile),
                 c.told);
    }
}

void tst_copies_window::one_file_of_a_7_zip_archive_is_restored_alone() {
    // The archive here is made, listed and unpacked by the real program, so the test is skipped,
    // not failed, on a system that lacks it.
    if (!telmaris::test::on_path("7zz")) {
        QSKIP("7zz is not installed (Debian package 7zip)");
    }
    copies_fixture f;
    task_item packed = f.source_item;
    packed.arc_on1 = 1;
    packed.arc_cmd1 = "7zz a -bso0";
    // As a copy job packs the folder: run in the destination, handed the source's path.
    const QString made = q(f.disk / "dest" / "src_04.12.2026.7z");
    // execute waits for the program and returns its exit code, 0 for success. The arguments go as
    // a list with no shell between, so a path with spaces stays one argument. The archive must be
    // complete before the window opens and lists the copies.
    QCOMPARE(QProcess::execute(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-bso0"),
                                                       made, q(f.disk / "src")}),
             0);
    form1_harness h;
    h.write_task({packed});
    h.start(telmaris::platform::native_profile());
    copies_window* window = opened(h);
    auto* list = telmaris::test::control<QTreeWidget>(*window, "copies_list");
    // The 4th is later than the fixture's three folders, so the archive is the newest copy and is
    // selected from the start.
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("src_04.12.2026.7z"));
    auto* contents = telmaris::test::control<QTreeView>(*window, "contents");
    // The contents view stays hidden until the archive's listing has come back from the archiver.
    // Reading the model earlier could find it empty.
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        return !contents->isHidden();
    }));
    const QAbstractItemModel& entries = *contents->model();
    // An archive's entries start at the model's own top, where "src" is the single root entry. A
    // folder copy is shown differently, from the view's root index inside its model.
    const QModelIndex top = entries.index(0, 0);
    QCOMPARE(top.data().toString(), QStringLiteral("src"));
    QModelIndex docs;
    for (int row = 0; row < entries.rowCount(top); ++row) {
        if (entries.index(row, 0, top).data().toString() == QStringLiteral("docs")) {
            docs = entries.index(row, 0, top);
        }
    }
    QVERIFY(docs.isValid());
    // The fixture puts one file in "docs", so row 0 is enough and no search by name is needed.
    const QModelIndex b = entries.index(0, 0, docs);
    QCOMPARE(b.data().toString(), QStringLiteral("b.txt"));
    contents->setCurrentIndex(b);
    fs::create_directories(f.disk / "chosen");
    h.dialogs.folders = {q(f.disk / "chosen")};
    telmaris::test::click(*window, "restore_to");
    QCOMPARE(result_of(*window),
             QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "b.txt"));
    // The file lands directly in the chosen folder. Its path inside the archive, src/docs, is not
    // rebuilt there, and a.txt, which was not picked, is not unpacked.
    QCOMPARE(telmaris::test::names_in(f.disk / "chosen"), std::vector<std::string>{"b.txt"});
    QCOMPARE(telmaris::test::file_text(f.disk / "chosen" / "b.txt"), std::string("beta"));
}

void tst_copies_window::a_7_zip_archive_is_checked_against_the_source() {
    if (!telmaris::test::on_path("7zz")) {
        QSKIP("7zz is not installed (Debian package 7zip)");
    }
    copies_fixture f;
    task_item packed = f.source_item;
    packed.arc_on1 = 1;
    packed.arc_cmd1 = "7zz a -bso0";
    // The archive is packed while the source still says "alpha". The source is changed afterwards,
    // so the order of these two steps is what makes the copy differ.
    QCOMPARE(QProcess::execute(QStringLiteral("7zz"),
                               {QStringLiteral("a"), QStringLiteral("-bso0"),
                                q(f.disk / "dest" / "src_04.12.2026.7z"), q(f.disk / "src")}),
             0);
    // "alpha" and "ALPHA" are both 5 bytes long, so a comparison of sizes would find nothing. The
    // expected answer names the content, and docs/b.txt, which is unchanged, is not counted.
    telmaris::test::write_file(f.disk / "src" / "a.txt", "ALPHA"); // its size kept
    form1_harness h;
    h.write_task({packed});
    h.start(telmaris::platform::native_profile());
    copies_window* window = opened(h);
    telmaris::test::click(*window, "check");
    QCOMPARE(result_of(*window),
             QStringLiteral("Копия отличается от источника: файлов — 1: a.txt (содержимое)"));
}

// With a rar command the window can neither list the archive nor restore or check it, so those
// buttons are off and the note says why. Opening the folder needs no archiver and stays available.
void tst_copies_window::another_archivers_archive_can_only_be_opened() {
    copies_fixture f;
    task_item packed = f.source_item;
    packed.arc_on1 = 1;
    packed.arc_cmd1 = "rar a";
    // The file is not a real archive. That does no harm here, because the copy is recognised by
    // its name and its contents are not read.
    telmaris::test::write_file(f.disk / "dest" / "src_04.12.2026.rar", "rar");
    telmaris::test::fake_dialogs dialogs;
    // These two and the dialogs are used by the window through references, so they are declared
    // before it and outlive it. Changing "shown" later changes what the opener answers on the next
    // click.
    QStringList opened_folders;
    bool shown = true;
    copies_window window({f.disk.path(),
                          dialogs,
                          telmaris::platform::native_profile(),
                          telmaris::platform::job_runner_path(),
                          [&](const QString& folder) {
                              opened_folders.append(folder);
                              return shown;
                          },
                          [] { return telmaris::platform::local_now(); },
                          {},
                          {}},
                         packed, 1);
    auto* list = telmaris::test::control<QTreeWidget>(window, "copies_list");
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("src_04.12.2026.rar"));
    QCOMPARE(telmaris::test::control<QLabel>(window, "contents_note")->text(),
             telmaris::config::not_seven_zip_text());
    for (const char* name : {"restore_to", "restore_in_place", "check"}) {
        QVERIFY2(!telmaris::test::control<QPushButton>(window, name)->isEnabled(), name);
    }
    telmaris::test::click(window, "open_folder");
    // The opener is handed the folder that holds the archive, not the archive itself, which the
    // system might pass to some other program.
    QCOMPARE(opened_folders, QStringList{q(f.disk / "dest")});
    QVERIFY(dialogs.messages.isEmpty());
    // No file manager to show it: told, not left silent.
    shown = false;
    telmaris::test::click(window, "open_folder");
    QCOMPARE(dialogs.messages,
             QStringList{telmaris::config::open_folder_failed_text(q(f.disk / "dest"))});
    QVERIFY(dialogs.messages.front().contains(q(f.disk / "dest")));
}

void tst_copies_window::an_archive_is_listed_in_the_background_the_chosen_one_shown() {
    copies_fixture f;
    // The test's own archiver is copied under the name 7zz, with its extension kept so that
    // Windows can run it. The item's command then names a 7-Zip program, and the window lists the
    // archive instead of showing the note for other archivers.
    const fs::path seven_zip =
        f.disk / "tools" / ("7zz" + fs::path(STAND_IN_SEVEN_ZIP).extension().string());
    fs::create_directories(seven_zip.parent_path());
    fs::copy_file(STAND_IN_SEVEN_ZIP, seven_zip);
    task_item packed = f.source_item;
    packed.arc_on1 = 1;
    packed.arc_cmd1 = telmaris::platform::path_text(seven_zip) + " a";
    // Each archive's listing holds one file named after it, to tell whose listing is shown.
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    for (const std::string day : {"04", "05"}) {
        const fs::path archive = f.disk / "dest" / ("src_" + day + ".12.2026.7z");
        telmaris::test::write_file(archive, "7z");
        // The listing stands beside the archive under its name with ".listing" added, for the
        // test's archiver to give out. It has the layout of 7-Zip's technical listing: a block for
        // the archive, a line of dashes, then a block for each entry.
        telmaris::test::write_file(archive.string() + ".listing",
                                   "Path = " + archive.string() +
                                       "\nType = 7z\n\n----------\nPath = src\nFolder = +\n\n"
                                       "Path = src" +
                                       separator + "src_" + day +
                                       ".12.2026.txt\nSize = 5\nFolder = -\n\n");
    }
    const fs::path release = f.disk / "release";
    // Holds the archiver back: it writes a ".waiting" file beside this path and answers once the
    // path itself exists. A process takes its environment when it starts, and the window begins
    // listing while it is constructed, so the variable must be set before that.
    qputenv("STAND_IN_SEVEN_ZIP_RELEASE", QByteArray::fromStdString(release.string()));
    telmaris::test::fake_dialogs dialogs;
    copies_window window({f.disk.path(),
                          dialogs,
                          telmaris::platform::native_profile(),
                          telmaris::platform::job_runner_path(),
                          [](const QString&) { return true; },
                          [] { return telmaris::platform::local_now(); },
                          {},
                          {}},
                         packed, 1);
    auto* list = telmaris::test::control<QTreeWidget>(window, "copies_list");
    auto* contents = telmaris::test::control<QTreeView>(window, "contents");
    auto* note = telmaris::test::control<QLabel>(window, "contents_note");
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("src_05.12.2026.7z"));
    QCOMPARE(note->text(), telmaris::config::archive_listing_text());
    QVERIFY(contents->isHidden());
    // Restoring the whole copy does not need the list of entries, so the button works while the
    // listing is still on its way.
    QVERIFY(telmaris::test::control<QPushButton>(window, "restore_to")->isEnabled());
    // This wait does not turn the event loop, so no answer can reach the window during it. It ends
    // once the archiver is known to be running and held, and another row is chosen at that moment.
    QVERIFY(telmaris::test::eventually([&] { return fs::exists(release.string() + ".waiting"); }));
    // Another archive chosen while the first is still being listed: only its entries come.
    list->setCurrentItem(list->findItems(QStringLiteral("src_04.12.2026.7z"), Qt::MatchExactly)[0]);
    // The note goes back to the listing text as soon as the row changes, without any turn of the
    // event loop.
    QCOMPARE(note->text(), telmaris::config::archive_listing_text());
    qunsetenv("STAND_IN_SEVEN_ZIP_RELEASE");
    // The archiver is let go by the window's own event loop: it answers only if that loop runs.
    QTimer::singleShot(std::chrono::milliseconds(20),
                       [&] { telmaris::test::write_file(release, ""); });
    // Gives the name of the first file under "src" once the view is visible, or an empty string if
    // it never is. It stops at the first name it sees, so entries of the wrong archive would be
    // returned and fail the comparison, not be waited out.
    const auto shown_file = [&] {
        QString shown;
        telmaris::test::eventually([&] {
            QApplication::processEvents();
            const QAbstractItemModel& entries = *contents->model();
            const QModelIndex top = entries.index(0, 0);
            shown = !contents->isHidden() && top.data().toString() == QStringLiteral("src")
                        ? entries.index(0, 0, top).data().toString()
                        : QString();
            return !shown.isEmpty();
        });
        return shown;
    };
    QCOMPARE(shown_file(), QStringLiteral("src_04.12.2026.txt"));
    // Gives a late answer for the archive of the 5th time to arrive. If such an answer could
    // replace the chosen archive's entries, the second comparison would find the wrong file name.
    QTest::qWait(50);
    QCOMPARE(shown_file(), QStringLiteral("src_04.12.2026.txt"));
    QVERIFY(note->isHidden());
    // The release file exists by now, so the archiver is no longer held. Going back to the archive
    // whose first listing was dropped must list it properly.
    list->setCurrentItem(list->findItems(QStringLiteral("src_05.12.2026.7z"), Qt::MatchExactly)[0]);
    QCOMPARE(shown_file(), QStringLiteral("src_05.12.2026.txt"));
}

void tst_copies_window::sizes_are_told_with_russian_byte_forms() {
    // "байта" goes with numbers ending in 2 to 4, except those ending in 12 to 14: 4 and 1023 take
    // it, 112 does not. From 1024 on the size is divided by 1024 and told with one decimal after a
    // comma: 48026 / 1024 is 46.9.
    const std::pair<std::uintmax_t, const char*> cases[] = {
        {0, "0 байт"},      {1, "1 байт"},        {4, "4 байта"},       {11, "11 байт"},
        {21, "21 байт"},    {112, "112 байт"},    {1023, "1023 байта"}, {1024, "1,0 кБ"},
        {48026, "46,9 кБ"}, {5u << 20, "5,0 МБ"},
    };
    for (const auto& [bytes, text] : cases) {
        QCOMPARE(telmaris::config::data_size_text(bytes), QString::fromUtf8(text));
    }
}

// An undated folder copy keeps its source's times, as cp -p leaves them: the list tells when the
// journal says the copy was made, else when the entry was put there, never the source's time.
void tst_copies_window::an_undated_copy_is_dated_when_it_was_made() {
    // Both sources of the date are tried on a fresh disk each time: first with a journal line for
    // the copy, then without one, where the time the entry was put on the disk has to serve.
    for (const bool journaled : {true, false}) {
        // Taken before the copy's folder is made, so it is a lower bound for the time at which the
        // entry appeared.
        const auto before = std::chrono::system_clock::now();
        const telmaris::test::temp_folder disk;
        fs::create_directories(disk / "src");
        const task_item undated = item(telmaris::platform::path_text(disk / "src"), 2,
                                       telmaris::platform::path_text(disk / "dest"));
        const fs::path copy = disk / "dest" / "src";
        fs::create_directories(copy);
        std::error_code error;
        // Moves the folder's own time 400 days back, far enough that it cannot be mistaken for the
        // present minute. This is the time the list must not show.
        const auto source_time = fs::last_write_time(copy, error) - std::chrono::hours(24 * 400);
        fs::last_write_time(copy, source_time, error);
        // The standard library cannot set a folder's time on Windows; the rest still holds.
        const bool aged = !error;
        QVERIFY2(aged || telmaris::platform::native_profile() ==
                             telmaris::platform::platform_profile::windows,
                 error.message().c_str());
        form1_harness h;
        h.write_task({undated});
        h.start(telmaris::platform::native_profile());
        if (journaled) {
            QVERIFY(h.append_journal({telmaris::taskstore::journal_event::job_succeeded, 1, 1,
                                      undated.source, telmaris::platform::path_text(copy), ""}));
        }
        copies_window* window = opened(h);
        auto* list = telmaris::test::control<QTreeWidget>(*window, "copies_list");
        const QString shown = list->currentItem()->text(1);
        const auto seconds = [](auto time) {
            return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch())
                .count();
        };
        // The source's time is ruled out where it could be set. If setting it failed, the folder
        // keeps its present time, which may rightly be the one shown, so the comparison is passed
        // over.
        QVERIFY2(!aged || shown != telmaris::config::entry_time_text(
                                       seconds(std::chrono::file_clock::to_sys(source_time))),
                 qPrintable(shown));
        if (journaled) {
            // The entry appended above carries no time, so the harness supplies it. It is a fixed
            // one, which is why the expected text can be written out.
            QCOMPARE(shown, QStringLiteral("08.04.2021 09:05"));
        } else {
            // Put there a moment ago: this minute or, across its turn, the one before.
            const std::int64_t now = seconds(before);
            // The text is told to the minute. If "before" was 10:05:59 and the folder was made at
            // 10:06:00, the list shows 10:06, which is the text for now + 60.
            QVERIFY2(shown == telmaris::config::entry_time_text(now) ||
                         shown == telmaris::config::entry_time_text(now + 60),
                     qPrintable(shown));
        }
        window->close();
    }
}

// Restore descriptions planted in jobs/ that no runner holds, settled as the window opens: one
// that would rename a user's folder, one naming a copy's id under another file name, one under
// that copy's own id. Each is refused, journaled and left; the folder and the copy's staging stay.
void tst_copies_window::planted_restores_rename_and_remove_nothing() {
    copies_fixture f;
    form1_harness h;
    h.write_task({f.source_item});
    h.start(telmaris::platform::native_profile());
    const fs::path jobs = h.folder / "jobs";
    fs::create_directories(jobs);
    fs::create_directories(f.disk / "user folder");
    telmaris::test::write_file(f.disk / "user folder" / "mine.txt", "mine");
    // The staging folder's name comes from the copy's id, so id "3" ties together this folder, the
    // description written below and the two planted restores that use the same id.
    telmaris::jobs::copy_job copy;
    copy.id = "3";
    const fs::path staging = f.disk / "dest" / copy.staging_name();
    fs::create_directories(staging);
    telmaris::test::write_file(staging / "half.txt", "half");
    telmaris::test::write_file(telmaris::jobs::description_path(jobs, copy.id), "");

    // Builds the text of a restore description without writing it, so the same text can be
    // compared later with what is left in the file. The last argument is the name set aside, which
    // is empty for a restore to another folder.
    const auto planted = [&](const char* id, telmaris::jobs::restore_action action,
                             const fs::path& target, const char* name, const char* aside) {
        telmaris::jobs::restore_job job;
        job.id = id;
        job.action = action;
        job.copy_path = telmaris::platform::path_text(f.newest());
        job.target_folder = telmaris::platform::path_text(target);
        job.name = name;
        job.aside_name = aside;
        return telmaris::jobs::restore_text(job);
    };
    using telmaris::jobs::restore_action;
    // File name and id agree in the first and the third, while 2.restore holds id 3. The first
    // claims that "user folder" is what was set aside for "moved", so settling it as a broken-off
    // restore would rename that folder.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"1.restore",
         planted("1", restore_action::restore_in_place, f.disk.path(), "moved", "user folder")},
        {"2.restore", planted("3", restore_action::restore_to, f.disk / "dest", "src", "")},
        {"3.restore", planted("3", restore_action::restore_to, f.disk / "dest", "src", "")},
    };
    for (const auto& [file, text] : files) {
        telmaris::test::write_file(jobs / file, text);
    }

    // Opening the window is what settles leftover descriptions, so they are all in place before it
    // and the window itself is not needed afterwards. Everything below is read straight from the
    // disk.
    opened(h);
    QCOMPARE(telmaris::test::file_text(f.disk / "user folder" / "mine.txt"), std::string("mine"));
    QVERIFY(!fs::exists(f.disk / "moved"));
    QCOMPARE(telmaris::test::file_text(staging / "half.txt"), std::string("half"));
    std::vector<std::string> refused;
    // For a refused description the journal's copy_path holds the path of the description file,
    // not that of a copy. This is why it is compared with paths in the jobs folder.
    for (const auto& record : telmaris::taskstore::read_journal(h.folder.path())) {
        if (record.entry.event == telmaris::taskstore::journal_event::job_file_refused) {
            refused.push_back(record.entry.copy_path);
        }
    }
    std::vector<std::string> expected;
    for (const auto& [file, text] : files) {
        QCOMPARE(telmaris::test::file_text(jobs / file), text);
        expected.push_back(telmaris::platform::path_text(jobs / file));
    }
    // The order in which the files were met is not fixed, so the journal's paths are sorted. The
    // expected ones are built from 1, 2 and 3 in the same folder and are in order already.
    std::sort(refused.begin(), refused.end());
    QCOMPARE(refused, expected);
    // A refused description must not leave a result under its id either, or it would look like a
    // restore that had run.
    QVERIFY(!telmaris::jobs::read_restore_result(jobs, "1"));
    QVERIFY(!telmaris::jobs::read_restore_result(jobs, "3"));
}

// Follows one file through folder copies and an archive, then uses its versions window for each
// thing it offers: compare, open, restore in place and restore to a folder. Restores started there
// report in the copies window, so result_of is given that one.
void tst_copies_window::the_versions_of_a_file_are_listed_and_an_older_one_restored_in_place() {
    copies_fixture f;
    const fs::path seven_zip =
        f.disk / "tools" / ("7zz" + fs::path(STAND_IN_SEVEN_ZIP).extension().string());
    fs::create_directories(seven_zip.parent_path());
    fs::copy_file(STAND_IN_SEVEN_ZIP, seven_zip);
    // A second destination that packs its copies is added beside the first. The versions of one
    // file must then be gathered over both destinations, from plain folders and from an archive's
    // listing.
    task_item packed = f.source_item;
    packed.dest2 = telmaris::platform::path_text(f.disk / "packed");
    packed.add_date2 = 1;
    packed.keep_all2 = 1;
    packed.arc_on2 = 1;
    packed.arc_cmd2 = telmaris::platform::path_text(seven_zip) + " a";
    // notes.txt: "one" in the copies of the 1st (and its archive of the 2nd, linked on the 2nd),
    // gone on the 3rd, "two" on the 4th; "now" in the source.
    const auto at = [](int day) {
        // Day 1 is the base moment itself and each later day adds 86400 seconds, so day 4 is 3 ×
        // 86400 = 259200 seconds after it. Whole seconds are used because the archive's listing
        // tells no finer time.
        return std::chrono::file_clock::from_sys(
            std::chrono::sys_seconds(std::chrono::seconds(1796119200 + 86400LL * (day - 1))));
    };
    // Writes a file's time in local time as "YYYY-MM-DD hh:mm:ss", the form of the Modified field
    // in the listing. Month, day and clock fields are padded to two digits, so the 4th is "04".
    const auto local = [](fs::file_time_type time) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::file_clock::to_sys(time).time_since_epoch())
                                 .count();
        const telmaris::platform::local_time t = telmaris::platform::local_time_at(seconds);
        return QStringLiteral("%1-%2-%3 %4:%5:%6")
            .arg(t.year)
            .arg(t.month, 2, 10, QLatin1Char('0'))
            .arg(t.day, 2, 10, QLatin1Char('0'))
            .arg(t.hour, 2, 10, QLatin1Char('0'))
            .arg(t.minute, 2, 10, QLatin1Char('0'))
            .arg(t.second, 2, 10, QLatin1Char('0'))
            .toStdString();
    };
    const fs::path dest = f.disk / "dest";
    telmaris::test::write_file(dest / "src_01.12.2026" / "notes.txt", "one");
    fs::last_write_time(dest / "src_01.12.2026" / "notes.txt", at(1));
    // Both names lead to one file, so size and time are the same on the 1st and 2nd without a
    // second write. Writing through either name from here on would change both days.
    fs::create_hard_link(dest / "src_01.12.2026" / "notes.txt",
                         dest / "src_02.12.2026" / "notes.txt");
    fs::copy(dest / "src_02.12.2026", dest / "src_04.12.2026",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // fs::copy made a separate file for the 4th, not another link, so rewriting it leaves "one" in
    // the two earlier copies. All the texts are three bytes long, so the versions differ by their
    // times and not by size.
    telmaris::test::write_file(dest / "src_04.12.2026" / "notes.txt", "two");
    fs::last_write_time(dest / "src_04.12.2026" / "notes.txt", at(4));
    telmaris::test::write_file(f.disk / "src" / "notes.txt", "now");
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    const fs::path archive = f.disk / "packed" / "src_02.12.2026.7z";
    fs::create_directories(archive.parent_path());
    telmaris::test::write_file(archive, "7z");
    // The Modified field repeats the time of the 1st and the size is 3, the same as in the folder
    // copies of the 1st and 2nd. That is what lets the archived file join their version.
    telmaris::test::write_file(
        archive.string() + ".listing",
        "Path = " + archive.string() +
            "\nType = 7z\n\n----------\nPath = src\nFolder = +\n\n"
            "Path = src" +
            separator + "notes.txt\nSize = 3\nFolder = -\nModified = " + local(at(1)) + "\n\n");
    telmaris::test::fake_dialogs dialogs;
    QStringList opened_files;
    copies_window shown({f.disk.path(),
                         dialogs,
                         telmaris::platform::native_profile(),
                         telmaris::platform::job_runner_path(),
                         [&](const QString& path) {
                             opened_files.append(path);
                             return true;
                         },
                         [] { return telmaris::platform::local_now(); },
                         {},
                         {}},
                        packed, 1);
    copies_window* window = &shown;
    auto* contents = telmaris::test::control<QTreeView>(*window, "contents");
    const QModelIndex notes = entry_named(*contents, QStringLiteral("notes.txt"));
    QVERIFY(notes.isValid());
    contents->setCurrentIndex(notes);
    telmaris::test::click(*window, "versions");
    // The windows opened from the copies window are its direct children, so the search does not go
    // further down.
    auto* versions =
        window->findChild<QWidget*>(QStringLiteral("versions_window"), Qt::FindDirectChildrenOnly);
    QVERIFY(versions != nullptr);
    QCOMPARE(versions->windowTitle(),
             QStringLiteral("Версии «") + q(f.disk / "src" / "notes.txt") + QStringLiteral("»"));
    auto* list = telmaris::test::control<QTreeWidget>(*versions, "versions_list");
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        return list->topLevelItemCount() > 0;
    }));
    QStringList rows;
    for (int k = 0; k < list->topLevelItemCount(); ++k) {
        const QTreeWidgetItem* row = list->topLevelItem(k);
        // The four columns are the dates the version spans, its size, its time and the number of
        // copies that hold it. They are joined so that one comparison covers the whole list.
        rows.append(QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}.join(
            QLatin1Char('|')));
    }
    const QString three = telmaris::config::data_size_text(3);
    // Newest first: "two" is held by the copy of the 4th alone. The 3rd was made by the fixture
    // without notes.txt, which gives the gap. "one" is in the folders of the 1st and 2nd and in
    // the archive of the 2nd, so its count is 3 though it spans two days.
    QCOMPARE(rows,
             (QStringList{QStringLiteral("04.12.2026|") + three + QLatin1Char('|') +
                              telmaris::config::moment_text(local(at(4))) + QStringLiteral("|1"),
                          QStringLiteral("нет в копиях с 03.12.2026 по 03.12.2026|||"),
                          QStringLiteral("01.12.2026 — 02.12.2026|") + three + QLatin1Char('|') +
                              telmaris::config::moment_text(local(at(1))) + QStringLiteral("|3")}));
    // The gap is no version: nothing to restore from it.
    list->setCurrentItem(list->topLevelItem(1));
    QVERIFY(!telmaris::test::control<QPushButton>(*versions, "restore_in_place")->isEnabled());

    list->setCurrentItem(list->topLevelItem(2));
    telmaris::test::click(*versions, "compare");
    auto* compared = telmaris::test::control<QLabel>(*versions, "compare_result");
    // The comparison runs in the background and its running text ends in an ellipsis, as the
    // restore's does, so the event loop is turned until that text is gone.
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        return !compared->text().endsWith(QChar(0x2026));
    }));
    QCOMPARE(compared->text(), telmaris::config::comparison_text(telmaris::config::file_comparison{
                                   false, {false, true, {{"one", "now"}}}}));
    auto* lines = telmaris::test::control<QTreeWidget>(*versions, "changed_lines");
    QCOMPARE(lines->topLevelItemCount(), 1);
    QCOMPARE(lines->topLevelItem(0)->text(0) + QLatin1Char('|') + lines->topLevelItem(0)->text(1),
             QStringLiteral("one|now"));
    // Opened from a folder of its own, read-only, the copy's file untouched.
    telmaris::test::click(*versions, "open");
    QCOMPARE(opened_files.size(), 1);
    const fs::path opened = telmaris::platform::to_path(opened_files.front().toStdString());
    QCOMPARE(telmaris::platform::path_text(opened.filename()), std::string("notes.txt"));
    // The version stands in both early copies. The file handed to the opener must have come from
    // somewhere else, so that a program opening it cannot write into a copy.
    QVERIFY(opened.parent_path() != dest / "src_02.12.2026");
    QCOMPARE(telmaris::test::file_text(opened), std::string("one"));
    QVERIFY((fs::status(opened).permissions() & fs::perms::owner_write) == fs::perms::none);

    dialogs.confirmations = {true};
    telmaris::test::click(*versions, "restore_in_place");
    QCOMPARE(dialogs.questions.size(), 1);
    // The version spans the 1st and 2nd, and the question names the folder of the 2nd, so the
    // latest of the folder copies that hold it is the one restored from.
    QVERIFY(dialogs.questions.front().contains(q(dest / "src_02.12.2026")));
    QVERIFY(result_of(*window).startsWith(QStringLiteral("Восстановлено: ")));
    QCOMPARE(telmaris::test::file_text(f.disk / "src" / "notes.txt"), std::string("one"));
    std::vector<std::string> aside;
    // The name of the file set aside is not known beforehand, so is_aside_of picks it out. Exactly
    // one must be there, and it must hold the text the source had before the restore.
    for (const std::string& name : telmaris::test::names_in(f.disk / "src")) {
        if (telmaris::jobs::is_aside_of(name, "notes.txt")) {
            aside.push_back(name);
        }
    }
    QCOMPARE(aside.size(), std::size_t{1});
    QCOMPARE(telmaris::test::file_text(f.disk / "src" / telmaris::platform::to_path(aside[0])),
             std::string("now"));

    // The newest version to a folder chosen.
    fs::create_directories(f.disk / "chosen");
    dialogs.folders = {q(f.disk / "chosen")};
    list->setCurrentItem(list->topLevelItem(0));
    telmaris::test::click(*versions, "restore_to");
    QCOMPARE(result_of(*window),
             QStringLiteral("Восстановлено: ") + q(f.disk / "chosen" / "notes.txt"));
    QCOMPARE(telmaris::test::file_text(f.disk / "chosen" / "notes.txt"), std::string("two"));
    // The folder it was opened from goes with the window.
    QVERIFY(fs::exists(opened));
    delete versions;
    QVERIFY(!fs::exists(opened.parent_path()));
}

void tst_copies_window::a_name_found_in_the_copies_shows_its_versions() {
    copies_fixture f;
    // Only the first two copies get the report, so the newest copy, the one selected, lacks it.
    // The search must therefore look through all the copies and not just the chosen one.
    for (const char* day : {"01", "02"}) {
        const fs::path folder = f.disk / "dest" / (std::string("src_") + day + ".12.2026") /
                                telmaris::platform::to_path("Годовые");
        fs::create_directories(folder);
        const fs::path report = folder / telmaris::platform::to_path("Отчёт за год.txt");
        // The texts "01" and "02" differ but are both two bytes long, and the next line gives both
        // files one time. They are expected to count as one version, so versions are told apart by
        // size and time without reading the contents.
        telmaris::test::write_file(report, day);
        fs::last_write_time(report, fs::last_write_time(f.disk / "src" / "a.txt"));
    }
    telmaris::test::fake_dialogs dialogs;
    copies_window window({f.disk.path(),
                          dialogs,
                          telmaris::platform::native_profile(),
                          telmaris::platform::job_runner_path(),
                          [](const QString&) { return true; },
                          [] { return telmaris::platform::local_now(); },
                          {},
                          {}},
                         f.source_item, 1);
    telmaris::test::click(window, "search");
    auto* search =
        window.findChild<QWidget*>(QStringLiteral("search_window"), Qt::FindDirectChildrenOnly);
    QVERIFY(search != nullptr);
    // The pattern is in capitals and is part of "Отчёт за год.txt", so this covers matching in any
    // case, Russian letters included, and matching inside a name.
    telmaris::test::control<QLineEdit>(*search, "pattern")->setText(QStringLiteral("ОТЧЁТ ЗА"));
    telmaris::test::click(*search, "find");
    auto* note = telmaris::test::control<QLabel>(*search, "search_note");
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        return note->text().startsWith(QStringLiteral("Найдено"));
    }));
    // The file stands in two copies but is found once: matches are gathered by their path below
    // the source, not by copy.
    QCOMPARE(note->text(), QStringLiteral("Найдено: 1"));
    auto* found = telmaris::test::control<QTreeWidget>(*search, "matches");
    QCOMPARE(found->topLevelItemCount(), 1);
    const QString path =
        QStringLiteral("Годовые") + QDir::separator() + QStringLiteral("Отчёт за год.txt");
    QCOMPARE(found->topLevelItem(0)->text(0), path);

    found->setCurrentItem(found->topLevelItem(0));
    telmaris::test::click(*search, "versions");
    auto* versions =
        window.findChild<QWidget*>(QStringLiteral("versions_window"), Qt::FindDirectChildrenOnly);
    QVERIFY(versions != nullptr);
    auto* list = telmaris::test::control<QTreeWidget>(*versions, "versions_list");
    QVERIFY(telmaris::test::eventually([&] {
        QApplication::processEvents();
        return list->topLevelItemCount() > 0;
    }));
    // Not in the newest copy; of one size and time in the two others: one version.
    QCOMPARE(list->topLevelItemCount(), 2);
    // A gap that covers a single copy still names both ends, so the date appears twice.
    QCOMPARE(list->topLevelItem(0)->text(0),
             QStringLiteral("нет в копиях с 03.12.2026 по 03.12.2026"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("01.12.2026 — 02.12.2026"));
}

// The fate of each copy is read from the list three times: under the rule saved in the options,
// under a rule changed in the editor but not saved, and with the rule taken away.
void tst_copies_window::a_thinned_destination_tells_what_its_rule_keeps_as_edited() {
    telmaris::test::temp_folder disk;
    fs::create_directories(disk / "src");
    telmaris::test::write_file(disk / "src" / "a.txt", "alpha");
    task_item thinned = item(telmaris::platform::path_text(disk / "src"), 2,
                             telmaris::platform::path_text(disk / "dest"));
    thinned.add_date1 = 1;
    telmaris::taskstore::copy_ledger ledger;
    // Sunday 29 November 2026 ends its ISO week; the 30th begins the next. The 27th was made by
    // hand: the ledger does not record it.
    for (const char* day :
         {"27.11.2026", "28.11.2026", "29.11.2026", "30.11.2026", "01.12.2026", "02.12.2026"}) {
        const fs::path copy = disk / "dest" / (std::string("src_") + day);
        fs::create_directories(copy);
        telmaris::test::write_file(copy / "a.txt", "alpha");
        // A copy missing from the ledger is not thinned, whatever the rule says. The 27th is the
        // oldest and would be the first to go, so it shows this most clearly.
        if (std::string_view(day) != "27.11.2026") {
            ledger.push_back({1, 1, telmaris::platform::path_text(copy)});
        }
    }
    form1_harness h;
    h.write_task({thinned});
    // The options line ties the rule to the destination's path. Of the four numbers the first
    // counts days and the second weeks, here two of each, and the zeros keep nothing by the longer
    // spans.
    h.write_file("options.ini",
                 "thin=" + telmaris::platform::path_text(disk / "dest") + "|2,2,0,0\n");
    QVERIFY(telmaris::taskstore::write_ledger(h.folder.path(), ledger));
    h.start(telmaris::platform::native_profile());
    // Opens a new window, reads its rows and deletes it. Deleting matters: opened finds the window
    // by its name, and one left from an earlier round could be found instead of the new one. Rows
    // start at 1 to pass over the destination's heading, and column 5 tells the fate.
    const auto fates = [&] {
        copies_window* window = opened(h);
        auto* list = telmaris::test::control<QTreeWidget>(*window, "copies_list");
        QStringList rows;
        for (int k = 1; k < list->topLevelItemCount(); ++k) {
            rows.append(list->topLevelItem(k)->text(0) + QStringLiteral(" ") +
                        list->topLevelItem(k)->text(5));
        }
        delete window;
        return rows;
    };
    // Two days keep the 2nd and the 1st. Two weeks keep the newest copy of each: the 2nd for the
    // week that began on the 30th, the 29th for the week before. The 30th and the 28th are
    // nobody's newest and go. The 27th stays with no reason told, being outside the ledger.
    QCOMPARE(fates(), (QStringList{QStringLiteral("src_02.12.2026 останется: день / неделя"),
                                   QStringLiteral("src_01.12.2026 останется: день"),
                                   QStringLiteral("src_30.11.2026 будет удалена"),
                                   QStringLiteral("src_29.11.2026 останется: неделя"),
                                   QStringLiteral("src_28.11.2026 будет удалена"),
                                   QStringLiteral("src_27.11.2026 останется")}));

    // The rule changed in its dialog and not saved yet is the one the window tells.
    h.dialogs.thinning_choices.append(
        std::optional(telmaris::taskstore::thinning_rule{1, 0, 2, 0}));
    // The click opens the rule's dialog, which the fake answers with the choice appended above.
    // Nothing is saved before the window is opened again.
    h.click("thin1");
    // One day keeps the 2nd. Two months keep the newest of December, again the 2nd, and the newest
    // of November, the 30th. With no weeks in the rule the 29th loses its reason and is to be
    // removed.
    QCOMPARE(fates(), (QStringList{QStringLiteral("src_02.12.2026 останется: день / месяц"),
                                   QStringLiteral("src_01.12.2026 будет удалена"),
                                   QStringLiteral("src_30.11.2026 останется: месяц"),
                                   QStringLiteral("src_29.11.2026 будет удалена"),
                                   QStringLiteral("src_28.11.2026 будет удалена"),
                                   QStringLiteral("src_27.11.2026 останется")}));

    // Kept by count again: the column is gone.
    h.dialogs.thinning_choices.append(std::optional<telmaris::taskstore::thinning_rule>());
    h.click("thin1");
    copies_window* window = opened(h);
    QVERIFY(telmaris::test::control<QTreeWidget>(*window, "copies_list")->isColumnHidden(5));
}

// The versions windows `window` opened so far, and the rows of the newest once it lists them.
QList<QWidget*> versions_windows(const copies_window& window) {
    // findChildren gives children in the order they were added, so callers take the last as the
    // newest. A closed window may still be counted, so tests compare counts taken before and after
    // an action instead of expecting a fixed number.
    QList<QWidget*> found;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName() == QStringLiteral("versions_window")) {
            found.append(child);
        }
    }
    return found;
}

// Waits until the window has listed something or says that there are no versions, then returns the
// first column. The second condition ends the wait for a path that no copy holds, which would
// otherwise run until it gives up.
QStringList version_rows(QWidget& versions) {
    auto* list = telmaris::test::control<QTreeWidget>(versions, "versions_list");
    auto* note = telmaris::test::control<QLabel>(versions, "versions_note");
    telmaris::test::eventually([&] {
        QApplication::processEvents();
        return list->topLevelItemCount() > 0 ||
               note->text() == telmaris::config::no_versions_text();
    });
    QStringList rows;
    for (int k = 0; k < list->topLevelItemCount(); ++k) {
        rows.append(list->topLevelItem(k)->text(0));
    }
    return rows;
}

void tst_copies_window::a_path_gone_from_the_source_is_typed_or_picked_for_its_versions() {
    copies_fixture f;
    // old.txt was copied on the 1st and 2nd, then deleted from the source.
    for (const char* day : {"01", "02"}) {
        const fs::path old =
            f.disk / "dest" / (std::string("src_") + day + ".12.2026") / "docs" / "old.txt";
        telmaris::test::write_file(old, "old");
        // Both files get the time of a.txt and hold the same text, so the two copies make one
        // version. The copy of the 3rd lacks the file and gives the gap above it.
        fs::last_write_time(old, fs::last_write_time(f.disk / "src" / "a.txt"));
    }
    telmaris::test::fake_dialogs dialogs;
    copies_window window({f.disk.path(),
                          dialogs,
                          telmaris::platform::native_profile(),
                          telmaris::platform::job_runner_path(),
                          [](const QString&) { return true; },
                          [] { return telmaris::platform::local_now(); },
                          {},
                          {}},
                         f.source_item, 1);
    auto* typed = telmaris::test::control<QLineEdit>(window, "source_path");
    // Relative with '/' on every system, or full: both name the same path.
    for (const QString& path :
         {QStringLiteral(" docs/old.txt "), q(f.disk / "src" / "docs" / "old.txt")}) {
        // The first path has a space at each end and the title expected below has none, so what is
        // typed is trimmed before use.
        typed->setText(path);
        telmaris::test::click(window, "path_versions");
        const QList<QWidget*> shown = versions_windows(window);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.back()->windowTitle(), QStringLiteral("Версии «") +
                                                  q(f.disk / "src" / "docs" / "old.txt") +
                                                  QStringLiteral("»"));
        QCOMPARE(version_rows(*shown.back()),
                 (QStringList{QStringLiteral("нет в копиях с 03.12.2026 по 03.12.2026"),
                              QStringLiteral("01.12.2026 — 02.12.2026")}));
        shown.back()->close();
        QApplication::processEvents();
    }
    // The windows closed in the loop may or may not still be children, so the count is taken here
    // and the refused paths below must leave it unchanged.
    const qsizetype opened = versions_windows(window).size();
    typed->setText(q(f.disk / "elsewhere" / "x.txt"));
    telmaris::test::click(window, "path_versions");
    // Followed step by step, this path would lead back into the source, yet it is refused: a
    // relative path that climbs with ".." does not count as one inside the source. The warning
    // repeats it as it was typed.
    typed->setText(QStringLiteral("../src/a.txt"));
    telmaris::test::click(window, "path_versions");
    QCOMPARE(dialogs.warnings,
             (QStringList{telmaris::config::outside_source_text(q(f.disk / "elsewhere" / "x.txt"),
                                                                q(f.disk / "src")),
                          telmaris::config::outside_source_text(QStringLiteral("../src/a.txt"),
                                                                q(f.disk / "src"))}));
    QCOMPARE(versions_windows(window).size(), opened);

    // Picked in the file dialog, which opens in the source.
    dialogs.files = {q(f.disk / "src" / "docs" / "b.txt")};
    telmaris::test::click(window, "pick_source_path");
    QCOMPARE(dialogs.nears, QStringList{q(f.disk / "src")});
    // A picked file is put in the field relative to the source and with the system's separator.
    // Its versions open at once, with no click on path_versions.
    QCOMPARE(typed->text(), QStringLiteral("docs") + QDir::separator() + QStringLiteral("b.txt"));
    const QList<QWidget*> shown = versions_windows(window);
    QCOMPARE(shown.size(), opened + 1);
    // The fixture gave b.txt the same size and time in all three copies, so they make one version
    // that spans the 1st to the 3rd, with no gap.
    QCOMPARE(version_rows(*shown.back()), QStringList{QStringLiteral("01.12.2026 — 03.12.2026")});
}

void tst_copies_window::a_restore_asked_while_one_runs_is_refused_with_a_warning() {
    copies_fixture f;
    telmaris::test::fake_dialogs dialogs;
    copies_window window({f.disk.path(),
                          dialogs,
                          telmaris::platform::native_profile(),
                          telmaris::platform::job_runner_path(),
                          [](const QString&) { return true; },
                          [] { return telmaris::platform::local_now(); },
                          {},
                          {}},
                         f.source_item, 1);
    telmaris::test::control<QLineEdit>(window, "source_path")->setText(QStringLiteral("a.txt"));
    telmaris::test::click(window, "path_versions");
    QWidget* versions = versions_windows(window).back();
    auto* list = telmaris::test::control<QTreeWidget>(*versions, "versions_list");
    // Besides checking the count, this waits for the list to fill, so the row taken next exists.
    // a.txt has one size and time in all the copies, hence one row.
    QCOMPARE(version_rows(*versions).size(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    // The whole copy restored to a folder; nothing runs the event loop until its result is
    // awaited, so it is still running when the version's restores are asked for.
    fs::create_directories(f.disk / "chosen");
    dialogs.folders = {q(f.disk / "chosen")};
    telmaris::test::click(window, "restore_to");
    // The first restore has asked for its folder by now. The count is kept so that the refused
    // restores can be shown not to have asked again.
    const int asked = dialogs.folders_asked;
    telmaris::test::click(*versions, "restore_in_place");
    telmaris::test::click(*versions, "restore_to");
    // One warning for each click. The versions window shares the copies window's single running
    // restore, so a restore started in one blocks those asked for in the other.
    QCOMPARE(dialogs.warnings, (QStringList{telmaris::config::restore_running_text(),
                                            telmaris::config::restore_running_text()}));
    // The refusal comes before anything is asked: no folder is chosen here, and the next line
    // shows that no confirmation was wanted either.
    QCOMPARE(dialogs.folders_asked, asked);
    QVERIFY(dialogs.questions.isEmpty());
    // The restore that was already running is not disturbed by the refusals and ends as usual.
    QVERIFY(result_of(window).startsWith(QStringLiteral("Восстановлено: ")));
    QCOMPARE(telmaris::test::file_text(f.disk / "src" / "a.txt"), std::string("alpha"));
}

// Supplies main, which creates the QApplication that the widgets need and then runs the slots. The
// class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included after
// it, or the build lacks the slots' meta-object.
QTEST_MAIN(tst_copies_window)
#include "tst_copies_window.moc"
