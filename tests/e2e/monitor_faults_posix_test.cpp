// The fault table's rows that need what only this system has: symbolic links and a disk that
// fills, mounted for the row. A canary tree outside every destination must survive every row.
#include "platform/job_files.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_files.h"
#include "tests/e2e/monitor_faults.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/unprivileged.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::monitor_faults;
using test::names_in;
using test::write_file;

// Run as a user who cannot read one of its files, the copy of x/docs into x with the date off
// would have been kept without that file and swapped in for the source: the file lost for good.
TEST_F(monitor_faults, a_copy_into_its_own_source_loses_no_unreadable_file) {
    const std::optional<test::unprivileged_user> user = test::unprivileged();
    if (!user) {
        GTEST_SKIP() << "running as root with no user nobody to become: every file is readable";
    }
    fs::create_directories(disk / "x" / "docs");
    write_file(disk / "x" / "docs" / "a.txt", "a");
    write_file(disk / "x" / "docs" / "private.txt", "private");
    taskstore::task_item item = folder_item(disk / "x" / "docs", disk / "x");
    item.add_date1 = 0;
    item.keep1 = 1;
    save({item});
    test::give_to(program.path(), *user);
    test::give_to(disk.path(), *user);
    fs::permissions(disk / "x" / "docs" / "private.txt", fs::perms::none);

    ASSERT_EQ(test::run_as(*user, [&] { return run_once(); }), 1) << "refused, so a failure";
    fs::permissions(disk / "x" / "docs" / "private.txt", fs::perms::owner_read);
    EXPECT_EQ(names_in(disk / "x"), std::vector<std::string>{"docs"});
    EXPECT_EQ(names_in(disk / "x" / "docs"), (std::vector<std::string>{"a.txt", "private.txt"}));
    EXPECT_EQ(file_text(disk / "x" / "docs" / "private.txt"), "private");
}

TEST_F(monitor_faults, crafted_ledger_records_delete_nothing_outside_a_copy) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path dest = disk / "dest";
    write_file(dest / "user's own file.txt", "mine");
    fs::create_directory_symlink(canary.path() / "deep", dest / "link");
    taskstore::task_item item = folder_item(disk / "src", dest);
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    // Each run rotates out the oldest record: one crafted record per run.
    const std::vector<std::string> crafted = {(dest / "link" / ".." / "deep").string(),
                                              dest.string(),
                                              dest.string() + "/",
                                              "deep",
                                              (dest / "link" / "victim.txt").string(),
                                              (dest / "link").string() + "/../x"};
    taskstore::copy_ledger records;
    for (const std::string& path : crafted) {
        records.push_back({1, 1, path});
    }
    ASSERT_TRUE(taskstore::write_ledger(program.path(), records));
    for (std::size_t run = 0; run < crafted.size(); ++run) {
        SCOPED_TRACE(crafted[run]);
        ASSERT_EQ(run_once(), 0);
        EXPECT_EQ(file_text(dest / "user's own file.txt"), "mine");
        EXPECT_TRUE(fs::is_symlink(dest / "link"));
    }
    // Every crafted record is gone; each run of the day recorded the day's one copy.
    const taskstore::copy_ledger left = ledger();
    EXPECT_EQ(left.size(), crafted.size());
    for (const taskstore::ledger_record& record : left) {
        EXPECT_EQ(record.path, (dest / ("src_" + today)).string());
    }
    EXPECT_EQ(names_in(dest),
              (std::vector<std::string>{"link", "src_" + today, "user's own file.txt"}));
}

TEST_F(monitor_faults, an_unmounted_destination_is_not_made_up) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "media" / "usb" / "backup")});
    ASSERT_EQ(run_once(), 1);
    EXPECT_FALSE(fs::exists(disk / "media"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    EXPECT_FALSE(fs::exists(program / "past_copys.ini"));
}

TEST_F(monitor_faults, a_full_disk_leaves_no_partial_copy_and_gives_the_space_back) {
    const fs::path small = disk / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a tmpfs is not allowed here; the disk-full row is not tested";
    }
    struct unmount {
        fs::path at;
        ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount_at_end{small};
    fs::create_directories(small / "dest");
    fs::create_directories(small / "dest" / "src_01.01.2020");
    write_file(small / "dest" / "src_01.01.2020" / "good.txt", "good");
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "big.bin", std::string(3 * 1024 * 1024, 'x'));
    taskstore::task_item item = folder_item(disk / "src", small / "dest");
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    const std::string old_copy = (small / "dest" / "src_01.01.2020").string();
    ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, old_copy}}));

    for (int day = 0; day < 3; ++day) {
        ASSERT_EQ(run_once(), 1);
        EXPECT_EQ(names_in(small / "dest"), (std::vector<std::string>{"src_01.01.2020"}));
        EXPECT_EQ(file_text(small / "dest" / "src_01.01.2020" / "good.txt"), "good");
    }
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, old_copy}}));
    EXPECT_EQ(loaded().item(1).made1, 1);
}

// A runner killed mid-copy leaves no outcome; the run-once Monitor waiting for it learns of it
// from the runner's description let go, long before its one-minute look.
TEST_F(monitor_faults, a_run_once_monitor_settles_a_killed_runner_at_once) {
    fs::create_directories(disk / "src");
    const fs::path hang = disk / "hang.sh";
    write_file(hang, "#!/bin/sh\nexec sleep 20\n");
    fs::permissions(hang, fs::perms::owner_all);
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.kind = 1;
    item.arc_on1 = 1;
    item.arc_cmd1 = hang.string();
    save({item});
    const std::optional<test::process> monitor_run =
        test::start_program(monitor(), {}, program.path());
    ASSERT_TRUE(monitor_run);
    const auto runner_pid = [&]() -> pid_t {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code unreadable;
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") == std::string::npos &&
                fs::read_symlink(entry.path() / "exe", unreadable) == job_runner()) {
                return static_cast<pid_t>(std::stoi(name));
            }
        }
        return 0;
    };
    ASSERT_TRUE(test::eventually([&] { return runner_pid() != 0; }));
    ::kill(runner_pid(), SIGKILL);

    // Well inside the minute after which the backstop alone would have looked.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (::waitpid(*monitor_run, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status)) {
        test::kill_program(*monitor_run);
        FAIL() << "Monitor still waited for the killed runner";
    }
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(loaded().item(1).made1, 0);
    EXPECT_TRUE(fs::is_empty(platform::jobs_folder_of(program.path())));
}

// The program folder has room for a job's files and the credit note but not for the ledger's
// rewrite: nothing of the credit happens, it is told, and it is done once room is back.
TEST_F(monitor_faults, a_full_program_folder_at_the_ledger_write_loses_no_credit) {
    const fs::path monitor_built = monitor();
    const fs::path runner_built = job_runner();
    const fs::path binaries = disk / "binaries";
    fs::create_directories(binaries);
    fs::copy_file(monitor_built, binaries / monitor_built.filename());
    fs::copy_file(runner_built, binaries / runner_built.filename());
    if (::mount("tmpfs", program.path().c_str(), "tmpfs", 0, "size=40m") != 0) {
        GTEST_SKIP() << "mounting a tmpfs is not allowed here; the full program folder row is "
                        "not tested";
    }
    struct unmount {
        fs::path at;
        ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount_at_end{program.path()};
    fs::copy_file(binaries / monitor_built.filename(), monitor());
    fs::copy_file(binaries / runner_built.filename(), job_runner());
    fs::permissions(monitor(), fs::perms::owner_all);
    fs::permissions(job_runner(), fs::perms::owner_all);

    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    save({item});
    // A ledger of a megabyte, of records that are nobody's to rotate.
    taskstore::copy_ledger kept;
    for (int k = 0; k < 8000; ++k) {
        kept.push_back({1, 2,
                        (disk / "elsewhere" / ("kept-" + std::to_string(k))).string() +
                            std::string(100, 'x')});
    }
    ASSERT_TRUE(taskstore::write_ledger(program.path(), kept));
    const std::string ledger_before = file_text(program / "past_copys.ini");

    // Filled to the brim, then given back room for the small files alone.
    const fs::path filler = program / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(1 << 20, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    fs::resize_file(filler, fs::file_size(filler) - 256 * 1024);

    ASSERT_EQ(run_once(), 1) << "a copy that could not be recorded is a failure";
    const fs::path copy = disk / "dest" / ("src_" + today);
    EXPECT_EQ(file_text(copy / "a.txt"), "a");
    EXPECT_EQ(file_text(program / "past_copys.ini"), ledger_before);
    EXPECT_EQ(loaded().item(1).made1, 0);
    const fs::path jobs = platform::jobs_folder_of(program.path());
    EXPECT_EQ(platform::job_files(jobs, platform::outcome_extension).size(), 1U);
    bool told = false;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        told = told || (record.entry.event == taskstore::journal_event::ledger_unwritable &&
                        record.entry.detail.find("no room") != std::string::npos);
    }
    EXPECT_TRUE(told) << "no ledger-unwritable line says there is no room";

    // Room again, and a scheduled Monitor with nothing due takes the outcome in.
    fs::remove(filler);
    taskstore::task_table table = loaded();
    table.mode = 2;
    table.item(1).frequency = 1;
    table.item(1).run_date = "01.01.9999";
    table.item(1).run_time = "10:30";
    ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
    const std::optional<test::process> resident =
        test::start_program(monitor(), {}, program.path());
    ASSERT_TRUE(resident);
    const bool taken_in = test::eventually(
        [&] { return platform::job_files(jobs, platform::outcome_extension).empty(); });
    test::kill_program(*resident);
    ASSERT_TRUE(taken_in);
    const taskstore::copy_ledger after = ledger();
    ASSERT_EQ(after.size(), kept.size() + 1);
    EXPECT_EQ(after.back(), (taskstore::ledger_record{1, 1, copy.string()}));
    EXPECT_EQ(loaded().item(1).made1, 1);
}

} // namespace
} // namespace telmaris
