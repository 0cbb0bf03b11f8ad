#include "jobs/job_files.h"
#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_files.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using platform::to_path;
using test::file_text;

// The built Monitor.exe, copied into a fresh program folder, backs up a Cyrillic folder to two
// destinations with the system's xcopy and archives a file with a stand-in archiver, in run-once
// mode.
TEST(monitor_program, run_once_copies_archives_records_and_ends) {
    const test::temp_folder scratch;
    // The program folder's name is in no single code page: a narrow path anywhere fails.
    const fs::path program = scratch / to_path("Программы Télmaris");
    fs::create_directories(program);
    const test::temp_folder disk;
    fs::copy_file(to_path(MONITOR_BINARY), program / "Monitor.exe");
    fs::copy_file(to_path(JOB_RUNNER_BINARY), program / "job_runner.exe");
    const fs::path archiver = disk / "Program Files" / "7-Zip" / "7z.exe";
    fs::create_directories(archiver.parent_path());
    fs::copy_file(to_path(STAND_IN_ARCHIVER_BINARY), archiver);
    const fs::path docs = disk / to_path("Мои документы");
    fs::create_directories(docs / "sub");
    test::write_file(docs / "a.txt", "alpha");
    test::write_file(docs / "sub" / to_path("бета.txt"), "beta");
    test::write_file(disk / "notes.txt", "notes");

    taskstore::task_table table;
    table.mode = 1;
    table.kolvo = 2;
    taskstore::task_item& folder_item = table.item(1);
    folder_item.source = path_text(docs);
    folder_item.kind = 2;
    folder_item.dest1 = path_text(disk / "b1");
    folder_item.add_date1 = 1;
    folder_item.dest2 = path_text(disk / "b2") + "\\";
    folder_item.add_date2 = 1;
    folder_item.keep1 = 3;
    folder_item.keep2 = 3;
    taskstore::task_item& archive_item = table.item(2);
    archive_item.source = path_text(disk / "notes.txt");
    archive_item.kind = 1;
    archive_item.dest1 = path_text(disk / "b1");
    archive_item.add_date1 = 1;
    archive_item.keep1 = 3;
    archive_item.arc_on1 = 1;
    archive_item.arc_cmd1 = path_text(archiver) + " a -r";
    ASSERT_TRUE(taskstore::save_task_files(program, table).ok());
    // A job never makes up its destination folder.
    fs::create_directories(disk / "b1");
    fs::create_directories(disk / "b2");

    const std::string today = taskstore::date_text(taskstore::system_clock().today());
    ASSERT_EQ(test::run_program(program / "Monitor.exe", {}), 0)
        << "Monitor.exe did not end with success within 60 seconds";

    // Monitor ends only once its jobs have ended, so everything is there when it has gone.
    const fs::path copy1 = disk / "b1" / to_path("Мои документы_" + today);
    const fs::path copy2 = disk / "b2" / to_path("Мои документы_" + today);
    const fs::path archive = disk / "b1" / ("notes.txt_" + today + ".7z");
    EXPECT_EQ(file_text(copy1 / "sub" / to_path("бета.txt")), "beta");
    EXPECT_EQ(file_text(copy2 / "a.txt"), "alpha");
    // The archiver made its archive in the staging folder, whose name ends the archive's path.
    const std::string archived = file_text(archive);
    EXPECT_TRUE(archived.starts_with(std::string("a\0-r\0", 5) +
                                     path_text(disk / "b1" / jobs::short_staging_prefix)))
        << archived;
    EXPECT_TRUE(archived.ends_with(std::string(1, '\0') + path_text(disk / "notes.txt") + '\0'))
        << archived;

    std::optional<taskstore::copy_ledger> ledger = taskstore::read_ledger(program);
    ASSERT_TRUE(ledger);
    // The jobs run side by side, so their records come in the order they ended.
    std::sort(ledger->begin(), ledger->end(), [](const auto& a, const auto& b) {
        return std::pair(a.item, a.destination) < std::pair(b.item, b.destination);
    });
    EXPECT_EQ(*ledger,
              (taskstore::copy_ledger{
                  {1, 1, path_text(copy1)}, {1, 2, path_text(copy2)}, {2, 1, path_text(archive)}}));
    taskstore::task_table saved;
    taskstore::load_task(program, saved);
    EXPECT_EQ(saved.item(1).made1, 1);
    EXPECT_EQ(saved.item(1).made2, 1);
    EXPECT_EQ(saved.item(2).made1, 1);
    EXPECT_TRUE(fs::is_empty(jobs::jobs_folder_of(program)));
}

} // namespace
} // namespace telmaris
