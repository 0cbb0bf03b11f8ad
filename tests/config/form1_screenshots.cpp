// Writes the user's guide's pictures of the Config window: on a first start, with two items, with
// the calendar open, its copies window and its reports dialog.
// Usage: form1_screenshots <output folder>
#include "config/copies_window.h"
#include "config/report_dialog.h"
#include "platform/file_ops.h"
#include "platform/process.h"
#include "taskstore/run_journal.h"
#include "tests/config/form1_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <iostream>

using telmaris::taskstore::task_item;
using telmaris::test::form1_harness;
using telmaris::test::item;

namespace {

// Has to run before the harness starts its window, which is to open with these two items. The
// dates lie just after the harness clock's 8 April 2021.
void write_task(const form1_harness& h) {
    task_item docs = item("C:\\Users\\anna\\Documents", 2, "D:\\Backup\\");
    docs.add_date1 = 1;
    docs.keep1 = 5;
    docs.dest2 = "\\\\nas\\backup\\";
    docs.keep_all2 = 1;
    docs.add_date2 = 1;
    docs.arc_on2 = 1;
    docs.arc_cmd2 = "C:\\Program Files\\7-Zip\\7z.exe a -mx=5";
    docs.frequency = 1;
    docs.run_date = "09.04.2021";
    docs.run_time = "22:30";
    task_item ledger = item("C:\\Users\\anna\\ledger.xlsx", 1, "D:\\Backup\\");
    ledger.frequency = 8;
    ledger.run_date = "12.04.2021";
    ledger.run_time = "08:00";
    h.write_task({docs, ledger}, 2);
}

bool grab(const form1_harness& h, const QString& file) {
    // Lets pending layout and paint events run first, so that the picture shows the current state.
    QApplication::processEvents();
    if (!h.window->grab().save(file)) {
        std::cerr << "cannot write " << file.toStdString() << '\n';
        return false;
    }
    return true;
}

// A folder kept with all its dated copies, one of them checked, in the copies window.
bool grab_copies(const QString& file) {
    namespace fs = std::filesystem;
    // Declared before the window, so it is destroyed after it and the copies stay on the disk
    // while the window is open.
    const telmaris::test::temp_folder disk;
    const fs::path home = disk / "anna";
    fs::create_directories(home / "Documents" / "letters");
    telmaris::test::write_file(home / "Documents" / "plan.odt", std::string(48000, 'p'));
    telmaris::test::write_file(home / "Documents" / "letters" / "bank.txt", "bank");
    task_item docs = item(telmaris::platform::path_text(home / "Documents"), 2,
                          telmaris::platform::path_text(disk / "Backup"));
    docs.add_date1 = 1;
    docs.keep_all1 = 1;
    // The recursive copy below creates the dated folder but not its parent, so Backup has to exist
    // first.
    fs::create_directories(disk / "Backup");
    for (const char* day : {"07.04.2021", "08.04.2021", "09.04.2021"}) {
        fs::copy(home / "Documents", disk / "Backup" / (std::string("Documents_") + day),
                 fs::copy_options::recursive);
    }
    // Never started: only its folder, clock and dialogs serve here. It has to outlive the copies
    // window, which is given that folder and those dialogs.
    form1_harness h;
    const telmaris::taskstore::run_journal journal(h.folder.path(), h.clock);
    // Written before the window is made, so that it finds the check in the journal. The line names
    // the middle one of the three copies by its full path.
    journal.write({telmaris::taskstore::journal_event::copy_checked, 1, 1, docs.source,
                   telmaris::platform::path_text(disk / "Backup" / "Documents_08.04.2021"),
                   "same"});
    // The native profile goes with the real paths of the temporary disk, unlike the Windows paths
    // of the main window's pictures. The callback that takes a text only answers true.
    telmaris::config::copies_window window({h.folder.path(),
                                            h.dialogs,
                                            telmaris::platform::native_profile(),
                                            telmaris::platform::job_runner_path(),
                                            [](const QString&) { return true; },
                                            [] { return telmaris::platform::local_now(); },
                                            {},
                                            {}},
                                           docs, 1);
    window.show();
    // A window that does not appear within the wait gives false, and the program then ends with
    // code 1.
    if (!QTest::qWaitForWindowExposed(&window)) {
        return false;
    }
    QApplication::processEvents();
    if (!window.grab().save(file)) {
        std::cerr << "cannot write " << file.toStdString() << '\n';
        return false;
    }
    return true;
}

// The reports dialog with an address typed and its check answered.
bool grab_reports(const QString& file) {
    telmaris::config::report_dialog dialog(
        {QStringLiteral("https://hc-ping.example/6f1d0c1e-94b7-4c5e-a0a1-2b3c4d5e6f70"), false});
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        return false;
    }
    // The answer is put in by hand, so the picture does not depend on a network. The label must
    // bear this object name: findChild gives null for an unknown one, and the result is used at
    // once.
    dialog.findChild<QLabel*>(QStringLiteral("answer"))
        ->setText(QStringLiteral("адрес ответил: 200 OK"));
    QApplication::processEvents();
    if (!dialog.grab().save(file)) {
        std::cerr << "cannot write " << file.toStdString() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to exist before any widget is made. It also takes Qt's own options out of argc, so the
    // check below counts only what remains.
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: form1_screenshots <output folder>\n";
        return 2;
    }
    // The folder has to exist already, since saving a picture creates no folders.
    const QString folder = QString::fromLocal8Bit(argv[1]);
    {
        // Nothing is written to its folder, which makes this a first start. The block destroys
        // this window before the second harness is made.
        form1_harness first;
        first.start();
        first.window->show();
        if (!QTest::qWaitForWindowExposed(first.window.get()) ||
            !grab(first, folder + QStringLiteral("/config-first-start.png"))) {
            return 1;
        }
    }
    form1_harness h;
    write_task(h);
    h.start();
    h.window->show();
    if (!QTest::qWaitForWindowExposed(h.window.get()) ||
        !grab(h, folder + QStringLiteral("/config-two-items.png"))) {
        return 1;
    }
    // The window is already shown, so the events handled in grab are enough and no second wait is
    // needed.
    h.control<QToolButton>("Command1")->click();
    if (!grab(h, folder + QStringLiteral("/config-calendar.png"))) {
        return 1;
    }
    // The reports picture is tried only if the copies one was written. The code is 0 when all
    // pictures were saved, 1 when one failed and 2 for wrong arguments.
    return grab_copies(folder + QStringLiteral("/config-copies.png")) &&
                   grab_reports(folder + QStringLiteral("/config-reports.png"))
               ? 0
               : 1;
}
