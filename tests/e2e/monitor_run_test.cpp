#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_files.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace telmaris {
namespace {

namespace fs = std::filesystem;

using test::file_text;

// The built Monitor, copied into a fresh program folder, backs up a folder to two destinations
// and archives a file, in run-once mode, with the real mkdir, cp and 7zz.
TEST(monitor_program, run_once_copies_archives_records_and_ends) {
    if (!test::on_path("7zz")) {
        GTEST_SKIP() << "7zz is not installed; the archive item needs it";
    }
    const test::temp_folder program;
    const test::temp_folder disk;
    fs::copy_file(MONITOR_BINARY, program / "Monitor");
    fs::copy_file(JOB_RUNNER_BINARY, program / "job_runner");
    fs::create_directories(disk / "b1");
    fs::create_directories(disk / "b2");
    fs::create_directories(disk / "docs" / "sub");
    std::ofstream(disk / "docs" / "a.txt") << "alpha";
    std::ofstream(disk / "docs" / "sub" / "b.txt") << "beta";
    std::ofstream(disk / "notes.txt") << "notes";

    taskstore::task_table table;
    table.mode = 1;
    table.kolvo = 2;
    taskstore::task_item& folder_item = table.item(1);
    folder_item.source = (disk / "docs").string();
    folder_item.kind = 2;
    folder_item.dest1 = (disk / "b1").string();
    folder_item.add_date1 = 1;
    folder_item.dest2 = (disk / "b2").string() + "/";
    folder_item.add_date2 = 1;
    folder_item.keep1 = 3;
    folder_item.keep2 = 3;
    taskstore::task_item& archive_item = table.item(2);
    archive_item.source = (disk / "notes.txt").string();
    archive_item.kind = 1;
    archive_item.dest1 = (disk / "b1").string();
    archive_item.add_date1 = 1;
    archive_item.keep1 = 3;
    archive_item.arc_on1 = 1;
    archive_item.arc_cmd1 = "7zz a -bso0";
    ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());

    const std::string today = taskstore::date_text(taskstore::system_clock().today());
    const std::string run =
        "QT_QPA_PLATFORM=offscreen timeout 60 '" + (program / "Monitor").string() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0);

    // Monitor ends only once its jobs have ended, so everything is there when it has gone.
    const fs::path copy1 = disk / "b1" / ("docs_" + today);
    const fs::path copy2 = disk / "b2" / ("docs_" + today);
    const fs::path archive = disk / "b1" / ("notes.txt_" + today + ".7z");
    EXPECT_EQ(file_text(copy1 / "sub" / "b.txt"), "beta");
    EXPECT_EQ(file_text(copy2 / "a.txt"), "alpha");
    EXPECT_TRUE(fs::is_regular_file(archive));

    std::optional<taskstore::copy_ledger> ledger = taskstore::read_ledger(program.path());
    ASSERT_TRUE(ledger);
    // The jobs run side by side, so their records come in the order they ended.
    std::sort(ledger->begin(), ledger->end(), [](const auto& a, const auto& b) {
        return std::pair(a.item, a.destination) < std::pair(b.item, b.destination);
    });
    EXPECT_EQ(*ledger, (taskstore::copy_ledger{{1, 1, copy1.string()},
                                               {1, 2, (disk / "b2").string() + "/docs_" + today},
                                               {2, 1, archive.string()}}));
    taskstore::task_table saved;
    taskstore::load_task(program.path(), saved);
    EXPECT_EQ(saved.item(1).made1, 1);
    EXPECT_EQ(saved.item(1).made2, 1);
    EXPECT_EQ(saved.item(2).made1, 1);
}

} // namespace
} // namespace telmaris
