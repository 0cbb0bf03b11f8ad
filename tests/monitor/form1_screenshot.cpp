// Writes the user's guide's picture of the Monitor window waiting in scheduled mode after one copy
// that succeeded and one refused for a missing destination.
// Usage: form1_screenshot <output folder>
#include "monitor/engine.h"
#include "monitor/form1.h"
#include "platform/file_ops.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"
#include "tests/monitor/recording_notifier.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QPixmap>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

class no_notice final : public telmaris::monitor::no_tasks_notice {
public:
    // Left empty so that no notice can appear over the window or wait for an answer while the
    // picture is made.
    void show(QWidget*) override {}
};

// Refuses a copy to a folder that does not exist, in the runner's words; the rest succeed.
class picture_starter final : public telmaris::jobs::job_starter {
public:
    explicit picture_starter(const std::filesystem::path& folder)
        : job_starter(folder), copies_(folder) {}
    // Decides by the disk alone: a copy whose destination folder exists goes on to the wrapped
    // fake, where it succeeds at once; any other ends in an exception, so the fake never sees it.
    void start(const telmaris::jobs::copy_job& copy) override {
        if (!std::filesystem::exists(copy.destination_folder)) {
            const telmaris::jobs::failure_reason reason{
                telmaris::jobs::reason_kind::destination_missing,
                {{"folder", copy.destination_folder}},
                "the destination folder " + copy.destination_folder + " does not exist"};
            refuse(copy, reason);
            throw telmaris::jobs::job_not_started(reason);
        }
        copies_.start(copy);
    }

private:
    telmaris::test::fake_job_starter copies_;
};

} // namespace

// Exits with 0 once the picture is saved, 1 when the task files or the picture cannot be written,
// and 2 on a wrong argument count. The locals are destroyed in reverse order, so the form goes
// before the session, engine and application, and the temporary folder goes last.
int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: form1_screenshot <output folder>\n";
        return 2;
    }
    QApplication app(argc, argv);
    const telmaris::test::temp_folder folder;
    telmaris::taskstore::task_table table;
    table.mode = 2;
    // Two daily items due now: one copies, one's destination is missing; the window then waits.
    table.kolvo = 2;
    telmaris::taskstore::task_item& item = table.item(1);
    item.source = (folder / "Docs").string();
    item.kind = 2;
    item.dest1 = (folder / "Backup").string();
    item.keep1 = 2;
    item.frequency = 1;
    item.run_date = "08.04.2021";
    item.run_time = "09:05";
    // The assignment copies the whole first item, then yields item 2 itself, so the two lines
    // below change only that one. Kind, schedule and keep count stay the same for both.
    telmaris::taskstore::task_item& photos = table.item(2) = item;
    photos.source = (folder / "Photos").string();
    photos.dest1 = (folder / "Flash").string();
    // Only Backup is made. Flash must stay absent, or the second copy would succeed and the
    // picture would show no refusal.
    std::filesystem::create_directories(folder / "Backup");
    using namespace telmaris::taskstore;
    const bool written =
        telmaris::platform::replace_file_whole(folder / task_file_name, task_file_text(table)) &&
        telmaris::platform::replace_file_whole(folder / settings_file_name,
                                               settings_file_text(table)) &&
        telmaris::platform::replace_file_whole(folder / arc_file_name, arc_file_text(table));
    if (!written) {
        return 1;
    }
    // Seven seconds into 09:05 on 8 April, the minute both items are set for, so both are due.
    const telmaris::test::fake_clock clock{{2021, 4, 8}, "9:05:07"};
    picture_starter starter(folder.path());
    telmaris::monitor::engine engine(folder.path(), clock, starter);
    no_notice notice;
    telmaris::monitor::recording_notifier notifier;
    telmaris::monitor::monitor_session session(engine, notice, notifier);
    session.start_up();
    telmaris::monitor::Form1 form(session);

    form.show();
    // The event loop is never entered with exec, so the events pending after show are handled
    // here, before the grab.
    QApplication::processEvents();
    const QString file = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/monitor-window.png");
    // QPixmap::save does not create folders: when the output folder is missing it returns false
    // and the exit code is 1.
    return form.grab().save(file) ? 0 : 1;
}
