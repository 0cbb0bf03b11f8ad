// The fault table through the built Monitor and job runner, with the real cp: bad luck and
// crafted files. A canary tree outside every destination must survive every row.
#include "platform/job_files.h"
#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/task_files.h"
#include "tests/support/files.h"
#include "tests/e2e/monitor_program.h"
#include "tests/support/temp_folder.h"

#include "taskstore/last_copies.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::write_file;

class monitor_faults : public test::monitor_program {
protected:
    monitor_faults() {
        fs::create_directories(canary / "deep");
        write_file(canary / "deep" / "victim.txt", "keep");
    }

    ~monitor_faults() override {
        EXPECT_EQ(file_text(canary / "deep" / "victim.txt"), "keep") << "outside a destination";
    }

    /// Dated and keeping three, so that the rows that rotate have room to.
    static taskstore::task_item folder_item(const fs::path& source, const fs::path& dest) {
        taskstore::task_item item = monitor_program::folder_item(source, dest);
        item.keep1 = 3;
        return item;
    }

    taskstore::copy_ledger ledger() const {
        return taskstore::read_ledger(program.path()).value_or(taskstore::copy_ledger{{0, 0, "?"}});
    }

    test::temp_folder canary;
};

TEST_F(monitor_faults, two_items_whose_sources_share_a_name_never_share_a_copy) {
    fs::create_directories(disk / "A" / "Docs");
    fs::create_directories(disk / "B" / "Docs");
    write_file(disk / "A" / "Docs" / "report.txt", "A");
    write_file(disk / "B" / "Docs" / "report.txt", "B");
    write_file(disk / "B" / "Docs" / "only-b.txt", "B");
    save({folder_item(disk / "A" / "Docs", disk / "dest"),
          folder_item(disk / "B" / "Docs", disk / "dest")});
    ASSERT_EQ(run_once(), 1) << "the refused copy is a failure";

    const fs::path copy = disk / "dest" / ("Docs_" + today);
    EXPECT_EQ(file_text(copy / "report.txt"), "A");
    EXPECT_FALSE(fs::exists(copy / "only-b.txt")) << "the two items' files were mixed";
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, copy.string()}}));
    EXPECT_EQ(loaded().item(2).made1, 0) << "a copy that was not made is not counted";
    EXPECT_TRUE(fs::is_empty(platform::jobs_folder_of(program.path())));
}

TEST_F(monitor_faults, a_run_once_task_that_cannot_be_read_ends_with_2_and_says_why) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "dest")});
    write_file(program / "arc.ini", "");
    ASSERT_EQ(run_once(), 2);
    EXPECT_TRUE(fs::is_empty(disk / "dest"));
    std::vector<taskstore::journal_event> events;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        events.push_back(record.entry.event);
    }
    EXPECT_EQ(events, (std::vector<taskstore::journal_event>{
                          taskstore::journal_event::monitor_started,
                          taskstore::journal_event::task_unreadable,
                          taskstore::journal_event::monitor_ended}));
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

TEST_F(monitor_faults, a_nul_byte_in_the_ledger_leaves_it_unread_and_deletes_nothing) {
    fs::create_directories(disk / "src");
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    const std::string damaged = "1\r\n1\r\n\"" + (disk / "dest").string() + std::string("\0", 1) +
                                "/../../" + canary.path().string() + "\"\r\n";
    write_file(program / "past_copys.ini", damaged);
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(file_text(program / "past_copys.ini"), damaged) << "a damaged ledger is kept";
    EXPECT_TRUE(fs::exists(disk / "dest" / ("src_" + today)));
}

TEST_F(monitor_faults, an_unmounted_destination_is_not_made_up) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "media" / "usb" / "backup")});
    ASSERT_EQ(run_once(), 1);
    EXPECT_FALSE(fs::exists(disk / "media"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    EXPECT_FALSE(fs::exists(program / "past_copys.ini"));
}

TEST_F(monitor_faults, with_the_date_off_a_failing_run_keeps_the_old_copy_whole) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "first");
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.add_date1 = 0;
    item.keep1 = 1;
    save({item});
    ASSERT_EQ(run_once(), 0);
    ASSERT_EQ(file_text(disk / "dest" / "src" / "a.txt"), "first");

    fs::remove_all(disk / "src"); // the source vanishes
    ASSERT_EQ(run_once(), 1);
    EXPECT_EQ(file_text(disk / "dest" / "src" / "a.txt"), "first");
    EXPECT_EQ(names_in(disk / "dest"), (std::vector<std::string>{"src"}));
    EXPECT_EQ(loaded().item(1).made1, 1);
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

// Monitor killed at random moments, during its jobs and during its writes: every start loads,
// no temporary file outlives the next start, and every complete copy is credited once.
TEST_F(monitor_faults, kill_9_at_random_moments_loses_and_doubles_no_credit) {
    // The archiver stand-in makes its archive slowly and logs each one it completed.
    const fs::path log = disk / "made.log";
    const fs::path archiver = disk / "slow-archiver";
    write_file(archiver, "#!/bin/sh\nsleep 0.$(( $$ % 3 ))\nprintf x > \"$1\"\necho made >> '" +
                             log.string() + "'\n");
    fs::permissions(archiver, fs::perms::owner_all);
    write_file(disk / "notes.txt", "notes");
    taskstore::task_item item = folder_item(disk / "notes.txt", disk / "dest");
    item.kind = 1;
    item.arc_on1 = 1;
    item.arc_cmd1 = archiver.string();
    item.keep1 = 32;
    save({item});

    std::mt19937 random(20261222);
    const std::string monitor = (program / "Monitor").string();
    char* argv[] = {const_cast<char*>(monitor.c_str()), nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (int kill = 0; kill < 30; ++kill) {
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, monitor.c_str(), nullptr, nullptr, argv, environ), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        SCOPED_TRACE("after kill " + std::to_string(kill));
        ASSERT_NO_THROW(loaded());
        ASSERT_TRUE(taskstore::read_ledger(program.path()));
    }
    // Once every job has ended, a last whole run takes in every outcome.
    const fs::path jobs = platform::jobs_folder_of(program.path());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!platform::job_files(jobs, platform::description_extension).empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(run_once(), 0);

    std::size_t made = 0;
    for (std::size_t at = 0; (at = file_text(log).find("made", at)) != std::string::npos; ++at) {
        ++made;
    }
    EXPECT_EQ(ledger().size(), made);
    EXPECT_EQ(static_cast<std::size_t>(loaded().item(1).made1), made);
    EXPECT_EQ(names_in(jobs), std::vector<std::string>{}) << "left in the jobs folder";
    // Each copy's runner tells it once. A Monitor killed between its ledger write and its journal
    // line leaves a record untold, never one told twice.
    std::size_t succeeded = 0;
    std::size_t recorded = 0;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        succeeded += record.entry.event == taskstore::journal_event::job_succeeded ? 1U : 0U;
        recorded += record.entry.event == taskstore::journal_event::copy_recorded ? 1U : 0U;
    }
    EXPECT_EQ(succeeded, made);
    EXPECT_LE(recorded, made);
    for (const std::string& name : names_in(program.path())) {
        EXPECT_TRUE(name == "Monitor" || name == "job_runner" || name == "jobs" ||
                    name == "task.ini" || name == "settings.ini" || name == "arc.ini" ||
                    name == "past_copys.ini" || name == "task.lock" || name == "runs.log")
            << name << " outlived the next start";
    }
    EXPECT_EQ(names_in(disk / "dest"), (std::vector<std::string>{"notes.txt_" + today + ".7z"}));
}

} // namespace
} // namespace telmaris
