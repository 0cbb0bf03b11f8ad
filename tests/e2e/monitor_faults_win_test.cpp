// The fault table's rows that need what only Windows has: drive letters, files held without
// sharing, runners ended from outside. A canary tree outside every destination must survive
// every row.
#include "platform/file_ops.h"
#include "platform/job_files.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "tests/e2e/monitor_faults.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using test::eventually;
using test::file_text;
using test::monitor_faults;
using test::names_in;
using test::write_file;

TEST_F(monitor_faults, crafted_ledger_records_delete_nothing_outside_a_copy) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path dest = disk / "dest";
    write_file(dest / "user's own file.txt", "mine");
    taskstore::task_item item = folder_item(disk / "src", dest);
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    // Each run rotates out the oldest record: one crafted record per run.
    const std::string canary_text = path_text(canary.path());
    const std::vector<std::string> crafted = {path_text(dest) + "\\..\\..\\" +
                                                  path_text(canary.path().filename()),
                                              path_text(dest),
                                              path_text(dest) + "\\",
                                              "deep",
                                              canary_text.substr(0, 2),
                                              canary_text + "\\deep",
                                              path_text(dest) + "\\.\\..\\x"};
    taskstore::copy_ledger records;
    for (const std::string& path : crafted) {
        records.push_back({1, 1, path});
    }
    ASSERT_TRUE(taskstore::write_ledger(program.path(), records));
    for (std::size_t run = 0; run < crafted.size(); ++run) {
        SCOPED_TRACE(crafted[run]);
        ASSERT_EQ(run_once(), 0);
        EXPECT_EQ(file_text(dest / "user's own file.txt"), "mine");
    }
    // Every crafted record is gone; each run of the day recorded the day's one copy.
    const taskstore::copy_ledger left = ledger();
    EXPECT_EQ(left.size(), crafted.size());
    for (const taskstore::ledger_record& record : left) {
        EXPECT_EQ(record.path, path_text(dest / ("src_" + today)));
    }
    EXPECT_EQ(names_in(dest), (std::vector<std::string>{"src_" + today, "user's own file.txt"}));
}

// A drive letter that no disk has, and a folder that is not there.
TEST_F(monitor_faults, an_unmounted_destination_is_not_made_up) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "media" / "usb" / "backup"),
          folder_item(disk / "src", "Q:\\backup")});
    ASSERT_EQ(run_once(), 1);
    EXPECT_FALSE(fs::exists(disk / "media"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    EXPECT_EQ(loaded().item(2).made1, 0);
    EXPECT_FALSE(fs::exists(program / "past_copys.ini"));
}

// A file another program holds without sharing cannot be read: xcopy goes on without it, and the
// copy is kept and credited, the file named.
TEST_F(monitor_faults, a_file_in_use_is_left_out_and_the_copy_kept) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    write_file(disk / "src" / "in use.txt", "s");
    const HANDLE in_use = ::CreateFileW((disk / "src" / "in use.txt").c_str(), GENERIC_READ, 0,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(in_use, INVALID_HANDLE_VALUE);
    save({folder_item(disk / "src", disk / "dest")});
    const int status = run_once();
    ::CloseHandle(in_use);

    ASSERT_EQ(status, 1) << "a copy that left a file out is told to the caller";
    const fs::path copy = disk / "dest" / ("src_" + today);
    EXPECT_EQ(file_text(copy / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(copy / "in use.txt"));
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, path_text(copy)}}));
    EXPECT_EQ(loaded().item(1).made1, 1);
    EXPECT_EQ(
        told_left_out(),
        (std::vector<std::pair<taskstore::journal_event, std::string>>{
            {taskstore::journal_event::job_succeeded_with_errors, path_text(copy)},
            {taskstore::journal_event::file_unreadable, path_text(disk / "src" / "in use.txt")}}));
}

// The old copy is set aside at once and deleted by a runner in the background; that runner
// ended midway, the next start finishes the deletion.
TEST_F(monitor_faults, a_stopped_deletion_is_finished_by_the_next_start) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path old_copy = disk / "dest" / "src_01.01.2020";
    for (int d = 0; d < 100; ++d) {
        const fs::path sub = old_copy / ("d" + std::to_string(d));
        fs::create_directories(sub);
        for (int f = 0; f < 100; ++f) {
            write_file(sub / ("f" + std::to_string(f)), "");
        }
    }
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, path_text(old_copy)}}));
    const fs::path jobs = platform::jobs_folder_of(program.path());
    const auto deleting = [&] {
        std::vector<std::string> left;
        for (const std::string& name : names_in(disk / "dest")) {
            if (name.starts_with(".telmaris-deleting-")) {
                left.push_back(name);
            }
        }
        return left;
    };

    ASSERT_EQ(run_once(), 0);
    EXPECT_FALSE(fs::exists(old_copy)) << "the old copy is still under its name";
    ASSERT_TRUE(eventually([&] { return !platform::job_files(jobs, ".deletion").empty(); }));
    EXPECT_EQ(test::end_programs_in(program.path()), 1) << "no runner was deleting";
    ASSERT_EQ(deleting().size(), 1U) << "the deletion ended before it was stopped";

    ASSERT_EQ(run_once(), 0);
    EXPECT_TRUE(eventually([&] {
        return deleting().empty() && platform::job_files(jobs, ".deletion").empty();
    })) << "the stopped deletion was not finished";
    EXPECT_EQ(names_in(disk / "dest"), std::vector<std::string>{"src_" + today});
}

} // namespace
} // namespace telmaris
