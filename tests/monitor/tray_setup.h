#pragma once

#include "monitor/form1.h"
#include "monitor/tray_icon.h"
#include "platform/file_ops.h"
#include "taskstore/task_files.h"
#include "tests/monitor/recording_notifier.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/temp_folder.h"

#include <QTest>
#include <memory>

namespace telmaris::monitor {

/// Says nothing: every task here has its files.
class silent_notice final : public no_tasks_notice {
public:
    void show(QWidget* /*parent*/) override {}
};

/// A scheduled task of one item due at 10:30 and Monitor's session, window and tray over an
/// engine with a fake clock and fake jobs.
struct tray_setup {
    tray_setup() {
        table.mode = 2;
        table.kolvo = 1;
        taskstore::task_item& item = table.item(1);
        item.source = platform::path_text(disk / "docs");
        item.kind = 2;
        item.dest1 = platform::path_text(disk / "b1");
        item.keep1 = 2;
        item.frequency = 1;
        item.run_date = "08.04.2021";
        item.run_time = "10:30";
    }

    /// Starts the session and shows the window with its tray icon, as main() does.
    void start() {
        QVERIFY(taskstore::save_task_files(folder.path(), table).ok());
        runner =
            std::make_unique<engine>(folder.path(), clock, starter, platform::native_profile());
        session = std::make_unique<monitor_session>(*runner, notice, notifier);
        QCOMPARE(session->start_up(), monitor_session::start_outcome::shown);
        window = std::make_unique<Form1>(*session);
        tray = std::make_unique<tray_icon>(*session, *window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    test::temp_folder folder;
    test::temp_folder disk;
    test::fake_clock clock{{2021, 4, 8}, "10:29:00"};
    test::fake_job_starter starter{folder.path()};
    silent_notice notice;
    recording_notifier notifier;
    taskstore::task_table table;
    std::unique_ptr<engine> runner;
    std::unique_ptr<monitor_session> session;
    std::unique_ptr<Form1> window;
    std::unique_ptr<tray_icon> tray;
};

} // namespace telmaris::monitor
