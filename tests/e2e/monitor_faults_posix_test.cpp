// The fault table's rows that need what only this system has: symbolic links, a disk that
// fills, mounted for the row, strace to stop a program at an exact step, and libfaketime to run
// Monitor on a chosen day. A canary tree outside every destination must survive every row.
#include "config/task_editor.h"
#include "jobs/job_files.h"
#include "jobs/job_progress.h"
#include "jobs/job_starter.h"
#include "jobs/running_jobs.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/run_journal.h"
#include "taskstore/single_instance.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"
#include "tests/e2e/clock_set_to.h"
#include "tests/e2e/monitor_faults.h"
#include "tests/e2e/traced_runner.h"
#include "tests/support/environment_variable.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_clock.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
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
    // Each run, a day after the one before, rotates out the oldest record: one crafted record
    // per run.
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
    std::vector<std::string> copies;
    taskstore::copy_ledger made;
    for (std::size_t run = 0; run < crafted.size(); ++run) {
        SCOPED_TRACE(crafted[run]);
        const std::string day = std::to_string(run + 1);
        {
            const test::clock_set_to clock("2027-01-0" + day + " 10:00:00");
            ASSERT_EQ(run_once(), 0);
        }
        copies.push_back("src_0" + day + ".01.2027");
        made.push_back({1, 1, (dest / copies.back()).string()});
        EXPECT_EQ(file_text(dest / "user's own file.txt"), "mine");
        EXPECT_TRUE(fs::is_symlink(dest / "link"));
    }
    // Every crafted record is gone; each run recorded its day's copy, older than none of them.
    EXPECT_EQ(ledger(), made);
    copies.insert(copies.begin(), "link");
    copies.push_back("user's own file.txt");
    EXPECT_EQ(names_in(dest), copies);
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

// Ended by the system or a user's kill, Monitor ends as its own "Завершить" does: its end
// journaled, its exit its own.
TEST_F(monitor_faults, a_terminate_interrupt_or_hangup_signal_ends_monitor_journaled) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        fs::remove(program / taskstore::journal_file_name);
        const std::optional<test::process> resident = start_resident(true);
        ASSERT_TRUE(resident);
        ::kill(*resident, signal);
        EXPECT_EQ(test::wait_for_end(*resident, 30), 0) << "ended by the signal itself";
        ASSERT_FALSE(journal_events().empty());
        EXPECT_EQ(journal_events().back(), taskstore::journal_event::monitor_ended);
    }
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
    EXPECT_TRUE(fs::is_empty(jobs::jobs_folder_of(program.path())));
}

// A copy stopped through its jobs file while a run-once Monitor waits for it: Monitor ends, the
// copy is told as stopped and nothing else, and nothing is made, recorded or counted.
TEST_F(monitor_faults, a_stopped_copy_is_told_as_stopped_and_credits_nothing) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path hang = disk / "hang.sh";
    write_file(hang, "#!/bin/sh\nexec sleep 20\n");
    fs::permissions(hang, fs::perms::owner_all);
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.arc_on1 = 1;
    item.arc_cmd1 = hang.string();
    save({item});
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    const std::optional<test::process> monitor_run =
        test::start_program(monitor(), {}, program.path());
    ASSERT_TRUE(monitor_run);
    std::vector<fs::path> described;
    ASSERT_TRUE(test::eventually(
        [&] { return !(described = jobs::job_files(jobs, jobs::description_extension)).empty(); }));
    const std::string id = jobs::job_id_of(described.front());
    // Asked once its command is under way, as its first reading shows.
    ASSERT_TRUE(test::eventually([&] { return jobs::read_progress(jobs, id).has_value(); }));
    ASSERT_TRUE(jobs::request_stop(jobs, id));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int status = 0;
    while (::waitpid(*monitor_run, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status)) {
        test::kill_program(*monitor_run);
        FAIL() << "the stopped copy did not end";
    }
    // A stop the user asked for fails nothing.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<taskstore::journal_event> events = journal_events();
    EXPECT_EQ(std::count(events.begin(), events.end(), taskstore::journal_event::job_stopped), 1);
    for (const taskstore::journal_event refused :
         {taskstore::journal_event::job_failed, taskstore::journal_event::job_succeeded,
          taskstore::journal_event::copy_recorded}) {
        EXPECT_EQ(std::count(events.begin(), events.end(), refused), 0);
    }
    EXPECT_EQ(loaded().item(1).made1, 0);
    EXPECT_TRUE(fs::is_empty(disk / "dest")) << "the staging folder is left";
    // The runner removes its last files after its outcome, and may outlive Monitor by a moment.
    EXPECT_TRUE(test::eventually([&] { return fs::is_empty(jobs); }))
        << testing::PrintToString(names_in(jobs));
}

// A runner slow over its last removals, as on a loaded machine: the run-once Monitor it ran for
// credits its outcome and ends first, and once the runner is done nothing of the job is left.
TEST_F(monitor_faults, a_runner_ending_after_its_monitor_leaves_no_file_of_its_job) {
    if (!test::strace_works()) {
        GTEST_SKIP() << "strace is missing or may not trace here; the slow runner is untested";
    }
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    save({folder_item(disk / "src", disk / "dest")});
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    test::trace_runner(job_runner(), disk / "runner.log", "-e inject=unlink:delay_enter=300000");

    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(loaded().item(1).made1, 1);
    EXPECT_TRUE(test::eventually([&] { return fs::is_empty(jobs); }))
        << testing::PrintToString(names_in(jobs));
}

// Links planted at the temporary names a running copy's reading and a stop request were once
// written under: the runner's readings and the stop asked for write through neither, and the
// links are left as they are.
TEST_F(monitor_faults, links_planted_beside_a_running_copys_files_are_never_written_through) {
    fs::create_directories(disk / "src");
    const fs::path hang = disk / "hang.sh";
    write_file(hang, "#!/bin/sh\nexec sleep 20\n");
    fs::permissions(hang, fs::perms::owner_all);
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.arc_on1 = 1;
    item.arc_cmd1 = hang.string();
    save({item});
    const fs::path victim = canary / "deep" / "victim.txt";
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    const std::optional<test::process> monitor_run =
        test::start_program(monitor(), {}, program.path());
    ASSERT_TRUE(monitor_run);
    std::vector<fs::path> described;
    ASSERT_TRUE(test::eventually(
        [&] { return !(described = jobs::job_files(jobs, jobs::description_extension)).empty(); }));
    const std::string id = jobs::job_id_of(described.front());
    const fs::path progress = jobs::progress_path(jobs, id);
    const fs::path planted_progress = progress.string() + ".new";
    const fs::path planted_stop = jobs::stop_path(jobs, id).string() + ".new";
    fs::create_symlink(victim, planted_progress);
    fs::create_symlink(victim, planted_stop);
    // Two readings written since the links were planted, each a new file in place of the last.
    std::optional<std::string> seen = platform::entry_identity(progress);
    for (int reading = 0; reading < 2; ++reading) {
        ASSERT_TRUE(test::eventually([&] {
            const std::optional<std::string> now = platform::entry_identity(progress);
            if (!now || now == seen) {
                return false;
            }
            seen = now;
            return true;
        }));
    }
    ASSERT_TRUE(jobs::request_stop(jobs, id));

    int status = 0;
    ASSERT_TRUE(test::eventually([&] { return ::waitpid(*monitor_run, &status, WNOHANG) != 0; }));
    EXPECT_EQ(file_text(victim), "keep");
    EXPECT_TRUE(fs::is_symlink(planted_progress));
    EXPECT_TRUE(fs::is_symlink(planted_stop));
    EXPECT_TRUE(fs::is_empty(disk / "dest")) << "the stopped copy's staging is left";
}

// A deletion planted in jobs/ at a remote destination of the task: only a copy of the item the
// ledger no longer records is purged; another name there and a recorded copy are refused.
TEST_F(monitor_faults, a_planted_remote_deletion_purges_no_name_but_a_copy_let_go) {
    const fs::path log = disk / "rclone.log";
    const fs::path rclone = disk / "rclone";
    write_file(rclone, "#!/bin/sh\necho \"$@\" >> '" + log.string() + "'\n");
    fs::permissions(rclone, fs::perms::owner_all);
    write_file(program / "options.ini", "rclone=" + rclone.string() + "\n");
    const std::string remote = "rclone:nas:backups";
    // No source: the item's own run ends before it reaches the remote.
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.dest1 = remote;
    item.made1 = 1;
    save({item});
    ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, remote + "/src_01.01.2020"}}));
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    fs::create_directories(jobs);
    const std::vector<std::string> names = {"photos", "src_01.01.2020", "src_02.01.2020"};
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string id = std::to_string(k + 1);
        write_file(jobs::deletion_path(jobs, id),
                   jobs::deletion_text(
                       {id, remote, ".telmaris-deleting-" + id, names[k], 1, 1, item.source}));
    }

    run_once();
    ASSERT_TRUE(
        test::eventually([&] { return jobs::job_files(jobs, jobs::deletion_extension).empty(); }));
    std::vector<std::string> purged;
    std::istringstream lines(file_text(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("purge ")) {
            purged.push_back(line.substr(line.rfind(' ') + 1));
        }
    }
    // The one copy let go is set aside, then purged under its deleting name.
    EXPECT_NE(file_text(log).find("nas:backups/src_02.01.2020 nas:backups/.telmaris-deleting-3"),
              std::string::npos);
    EXPECT_EQ(purged, std::vector<std::string>{"nas:backups/.telmaris-deleting-3"});
    std::vector<std::string> refused;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        if (record.entry.event == taskstore::journal_event::job_file_refused) {
            refused.push_back(record.entry.copy_path);
        }
    }
    EXPECT_EQ(refused, (std::vector<std::string>{remote + "/photos", remote + "/src_01.01.2020"}));
}

// While Monitor archives the item, the editor's run-now of it is not started to the same folder:
// its staging would have taken the place of Monitor's archive. The archiver waits for a gate.
TEST_F(monitor_faults, run_now_of_an_item_monitor_copies_to_the_same_folder_is_not_started) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path gate = disk / "gate";
    write_file(gate, "");
    const fs::path archiver = disk / "gated.sh";
    write_file(archiver, "#!/bin/sh\nwhile [ -e '" + gate.string() +
                             "' ]; do sleep 0.02; done\nprintf monitor > \"$1\"\n");
    fs::permissions(archiver, fs::perms::owner_all);
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.kind = 1;
    item.arc_on1 = 1;
    item.arc_cmd1 = archiver.string();
    save({item});
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    const std::optional<test::process> monitor_run =
        test::start_program(monitor(), {}, program.path());
    ASSERT_TRUE(monitor_run);
    ASSERT_TRUE(test::eventually([&] { return jobs::running_jobs(jobs).size() == 1; }));

    const taskstore::system_clock clock;
    jobs::system_job_starter starter(program.path());
    config::task_editor editor(
        config::editor_services{program.path(), clock, starter, platform::platform_profile::posix});
    editor.load();
    editor.select(1);
    const config::run_result result = editor.run_selected();
    EXPECT_EQ(jobs::running_jobs(jobs).size(), 1U) << "a second copy was started";
    EXPECT_FALSE(editor.run_now_running());
    EXPECT_EQ(result.already_copying.size(), 1U);
    EXPECT_TRUE(result.not_started.empty());

    fs::remove(gate);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int status = 0;
    while (::waitpid(*monitor_run, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!WIFEXITED(status)) {
        test::kill_program(*monitor_run);
        FAIL() << "Monitor's copy did not end";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(names_in(disk / "dest"), std::vector<std::string>{"src_" + today + ".7z"});
    bool told = false;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        told = told || (record.entry.event == taskstore::journal_event::destination_skipped &&
                        record.entry.detail.starts_with("copy-running"));
    }
    EXPECT_TRUE(told) << "the journal does not tell the run-now copy as skipped";
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{
                            {1, 1, (disk / "dest" / ("src_" + today + ".7z")).string()}}));
}

// The program folder has room for a job's files and the credit's intent log but not for the
// ledger's rewrite: nothing of the credit happens, it is told, and it is done once room is back.
TEST_F(monitor_faults, a_full_program_folder_at_the_ledger_write_loses_no_credit) {
    const fs::path monitor_built = monitor();
    const fs::path runner_built = job_runner();
    const fs::path binaries = disk / "binaries";
    fs::create_directories(binaries);
    fs::copy_file(monitor_built, binaries / monitor_built.filename());
    fs::copy_file(runner_built, binaries / runner_built.filename());
    // Room for the programs, which grow with the sanitizers, and a few megabytes more.
    const std::uintmax_t room_mib =
        (fs::file_size(monitor_built) + fs::file_size(runner_built)) / (1 << 20) + 16;
    const std::string size = "size=" + std::to_string(room_mib) + "m";
    if (::mount("tmpfs", program.path().c_str(), "tmpfs", 0, size.c_str()) != 0) {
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
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    EXPECT_EQ(jobs::job_files(jobs, jobs::outcome_extension).size(), 1U);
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
    const bool taken_in =
        test::eventually([&] { return jobs::job_files(jobs, jobs::outcome_extension).empty(); });
    test::kill_program(*resident);
    ASSERT_TRUE(taken_in);
    const taskstore::copy_ledger after = ledger();
    ASSERT_EQ(after.size(), kept.size() + 1);
    EXPECT_EQ(after.back(), (taskstore::ledger_record{1, 1, copy.string()}));
    EXPECT_EQ(loaded().item(1).made1, 1);
}

// A run-once Monitor started on the 1st, the 2nd and three times on the 3rd, as an hourly timer
// starts it: each copy of the 3rd takes the place of the one before under the same name and its
// record, so that the three copies kept are three apart and those of the 1st and 2nd stay.
TEST_F(monitor_faults, a_copy_made_again_under_its_name_rotates_out_no_older_copy) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path dest = disk / "dest";
    save({folder_item(disk / "src", dest)});
    for (const char* day : {"2027-01-01", "2027-01-02", "2027-01-03", "2027-01-03", "2027-01-03"}) {
        SCOPED_TRACE(day);
        const test::clock_set_to clock(std::string(day) + " 10:00:00");
        ASSERT_EQ(run_once(), 0);
    }
    const std::vector<std::string> kept = {"src_01.01.2027", "src_02.01.2027", "src_03.01.2027"};
    EXPECT_EQ(names_in(dest), kept);
    taskstore::copy_ledger recorded;
    for (const std::string& name : kept) {
        recorded.push_back({1, 1, platform::path_text(dest / name)});
    }
    EXPECT_EQ(ledger(), recorded);
    EXPECT_EQ(loaded().item(1).made1, 3);
    const std::vector<taskstore::journal_event> events = journal_events();
    EXPECT_EQ(std::count(events.begin(), events.end(), taskstore::journal_event::copy_deleted), 0);
}

// The runner's last steps, each one a kill point strace reaches exactly: the call is not made.
struct kill_point {
    const char* name;
    const char* inject; ///< strace's injection: the call, the signal, which call of that name
    bool renamed;       ///< the copy already had its final name
    bool stops;         ///< stopped there until its outcome was credited, then killed
};

void PrintTo(const kill_point& point, std::ostream* out) {
    *out << point.name;
}

class runner_kill_points : public monitor_faults, public testing::WithParamInterface<kill_point> {
protected:
    void SetUp() override {
        if (!test::strace_works()) {
            GTEST_SKIP() << "strace is missing or may not trace here; the kill points are untested";
        }
    }

    std::size_t told(taskstore::journal_event event, std::string_view in_detail = {}) const {
        const std::vector<taskstore::journal_record> records =
            taskstore::read_journal(program.path());
        return static_cast<std::size_t>(
            std::count_if(records.begin(), records.end(), [&](const auto& record) {
                return record.entry.event == event &&
                       record.entry.detail.find(in_detail) != std::string::npos;
            }));
    }
};

TEST_P(runner_kill_points, a_renamed_copy_is_credited_once_and_never_told_as_stopped) {
    const kill_point& point = GetParam();
    fs::create_directories(disk / "src" / "sub");
    write_file(disk / "src" / "a.txt", "a");
    write_file(disk / "src" / "sub" / "b.txt", "b");
    save({folder_item(disk / "src", disk / "dest")});
    const fs::path log = disk / "runner.log";
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    test::trace_runner(job_runner(), log, std::string("-e inject=") + point.inject);

    const std::optional<test::process> first = test::start_program(monitor(), {}, program.path());
    ASSERT_TRUE(first);
    if (point.stops) {
        // Its outcome written and credited, the runner is killed before its description goes.
        std::optional<pid_t> runner;
        ASSERT_TRUE(test::eventually([&] {
            runner = test::stopped_runner(job_runner());
            return runner && !jobs::job_files(jobs, jobs::credited_extension).empty();
        })) << test::file_text(log);
        ::kill(*runner, SIGKILL);
        int status = 0;
        EXPECT_TRUE(test::eventually([&] { return ::waitpid(*first, &status, WNOHANG) == *first; }))
            << "Monitor did not end once its copy was credited";
    } else {
        ASSERT_TRUE(test::eventually([&] {
            return test::file_text(log).find("+++ killed by SIGKILL") != std::string::npos;
        })) << test::file_text(log);
        // Monitor goes with its runner, as at a power cut.
        test::kill_program(*first);
    }

    // The next start settles the job; its own copy fails for want of a source and adds nothing.
    test::untrace_runner(job_runner());
    fs::remove_all(disk / "src");
    ASSERT_EQ(run_once(), 1);
    const fs::path copy = disk / "dest" / ("src_" + today);
    EXPECT_EQ(told(taskstore::journal_event::job_failed, "stopped before the copy was done"),
              point.renamed ? 0U : 1U);
    if (point.renamed) {
        EXPECT_EQ(file_text(copy / "sub" / "b.txt"), "b");
        EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, platform::path_text(copy)}}));
        EXPECT_EQ(loaded().item(1).made1, 1);
        EXPECT_EQ(told(taskstore::journal_event::job_succeeded), 1U);
        EXPECT_EQ(names_in(disk / "dest"), std::vector<std::string>{"src_" + today});
    } else {
        EXPECT_EQ(loaded().item(1).made1, 0);
        EXPECT_TRUE(fs::is_empty(disk / "dest")) << "the dead job's staging folder is left";
    }
    EXPECT_EQ(names_in(jobs), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    runner, runner_kill_points,
    testing::Values(kill_point{"before_the_rename", "renameat2:signal=KILL:when=1", false, false},
                    // The note's file and the jobs folder are flushed first.
                    kill_point{"at_the_destination_flush", "fsync:signal=KILL:when=3", true, false},
                    // The note's rename is the first.
                    kill_point{"at_the_outcome_rename", "rename:signal=KILL:when=2", true, false},
                    // The first unlink removes the note, after the outcome.
                    kill_point{"after_the_credited_outcome", "unlink:signal=STOP:when=1", true,
                               true}),
    [](const testing::TestParamInfo<kill_point>& row) { return std::string(row.param.name); });

// Monitor held by strace just after its credit renamed the new ledger into place, and killed
// there: the intent log, written before the ledger, lets the next start finish that credit, so
// the copy is counted once and the older copy it rotated out is still deleted.
TEST_F(monitor_faults, killed_just_after_the_ledger_write_its_credit_is_finished_once) {
    if (!test::strace_works()) {
        GTEST_SKIP() << "strace is missing or may not trace here; the kill point is untested";
    }
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path dest = disk / "dest";
    const fs::path older = dest / "src_01.01.2020";
    fs::create_directories(older);
    write_file(older / "a.txt", "older");
    taskstore::task_item item = folder_item(disk / "src", dest);
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, older.string()}}));
    const taskstore::copy_ledger credited{{1, 1, (dest / ("src_" + today)).string()}};

    // strace tells a rename by its first path: the one that puts the new ledger in place. A
    // strace that looks at both paths holds the rename before it as well, for as long.
    const fs::path log = disk / "monitor.log";
    const std::optional<test::process> traced =
        test::start_program(test::strace_program,
                            {"-f", "-q", "-E", test::untraceable_checks_off, "-o", log, "-P",
                             program / taskstore::new_ledger_file_name, "-e", "trace=rename", "-e",
                             "inject=rename:delay_exit=10s", monitor()},
                            program.path());
    ASSERT_TRUE(traced);
    std::optional<pid_t> held;
    const bool renamed = test::eventually([&] {
        held = test::stopped_program(monitor());
        return held && ledger() == credited;
    });
    if (held) {
        ::kill(*held, SIGKILL);
    }
    // strace would sit out its delay before it saw Monitor end.
    test::kill_program(*traced);
    ASSERT_TRUE(renamed) << file_text(log);
    const std::vector<taskstore::journal_event> told = journal_events();
    ASSERT_EQ(std::count(told.begin(), told.end(), taskstore::journal_event::copy_recorded), 0)
        << "killed after the credit was done";

    // The next start, once the copy's runner has ended, settles the credit; its own copy fails
    // for want of a source and adds nothing.
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    static_cast<void>(test::eventually(
        [&] { return jobs::job_files(jobs, jobs::description_extension).empty(); }));
    fs::remove_all(disk / "src");
    ASSERT_EQ(run_once(), 1);
    EXPECT_EQ(ledger(), credited);
    EXPECT_EQ(loaded().item(1).made1, 1);
    const std::vector<std::string> left = {"src_" + today};
    static_cast<void>(test::eventually([&] { return names_in(dest) == left; }));
    EXPECT_EQ(names_in(dest), left) << "the older copy rotated out is left\n"
                                    << file_text(program / taskstore::journal_file_name);
    EXPECT_TRUE(jobs::job_files(jobs, ".credit").empty()) << "the intent log is left";
    EXPECT_TRUE(jobs::job_files(jobs, jobs::outcome_extension).empty());
}

// A run-once Monitor, which never makes a window, ends without reading the system's font
// configuration, and writes settings.ini once, for the copy it counted.
TEST_F(monitor_faults, a_run_once_monitor_reads_no_fonts_and_writes_settings_once) {
    if (!test::strace_works()) {
        GTEST_SKIP() << "strace is missing or may not trace here; the run's calls are untested";
    }
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    save({folder_item(disk / "src", disk / "dest")});
    const fs::path log = disk / "monitor.log";
    ASSERT_EQ(test::run_program(test::strace_program,
                                {"-q", "-E", test::untraceable_checks_off, "-o", log, "-e",
                                 "trace=openat,rename", monitor()},
                                program.path()),
              0);
    ASSERT_EQ(loaded().item(1).made1, 1);
    const std::string calls = file_text(log);
    EXPECT_EQ(calls.find("fonts"), std::string::npos) << calls;
    const std::string settings_written =
        ", \"" + platform::path_text(program / taskstore::settings_file_name) + "\")";
    std::size_t writes = 0;
    for (std::size_t at = 0; (at = calls.find(settings_written, at)) != std::string::npos; ++at) {
        ++writes;
    }
    EXPECT_EQ(writes, 1U) << calls;
}

// A Monitor that shows nothing, run-once or hidden, starts on a desktop without a display it can
// reach: it makes no connection to the X server, which its notices, over D-Bus, do not need.
TEST_F(monitor_faults, a_monitor_showing_nothing_needs_no_display) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    // A display nobody serves; the X platform's start fails on it as on a lost one.
    const std::vector<fs::path> on_no_display = {"-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb",
                                                 "DISPLAY=:59317", monitor()};
    {
        SCOPED_TRACE("run-once");
        save({folder_item(disk / "src", disk / "dest")});
        EXPECT_EQ(test::run_program("/usr/bin/env", on_no_display, program.path()), 0);
        EXPECT_EQ(loaded().item(1).made1, 1);
    }
    {
        SCOPED_TRACE("hidden, resident");
        taskstore::task_table table = loaded();
        table.mode = 2;
        table.invisible = 1;
        table.item(1).run_date = "01.01.2099";
        ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
        const std::optional<test::process> started =
            test::start_program("/usr/bin/env", on_no_display, program.path());
        ASSERT_TRUE(started);
        bool ended = false;
        static_cast<void>(test::eventually([&] {
            ended = ::waitpid(*started, nullptr, WNOHANG) == *started;
            return ended || taskstore::running_monitor(program.path()) ==
                                taskstore::monitor_presence::hidden;
        }));
        EXPECT_FALSE(ended) << "Monitor ended at its start";
        if (!ended) {
            test::kill_program(*started);
        }
    }
}

// The order of the runner's writes, read from its system calls: the copy on the disk before it
// takes the old copy's place, its new name on the disk before the old copy goes, and every file
// of ours flushed before its rename.
TEST_F(monitor_faults, the_runner_flushes_each_step_before_the_next_depends_on_it) {
    if (!test::strace_works()) {
        GTEST_SKIP() << "strace is missing or may not trace here; the flush order is untested";
    }
    struct flush_case {
        const char* name;
        std::string options;
        std::vector<std::string> flushed_staged; ///< by their ends, before the rename
    };
    const flush_case cases[] = {
        {"syncfs", "", {"syncfs("}},
        {"each file where syncfs fails",
         " -e inject=syncfs:error=EIO",
         {"/sub/b.txt>", "/sub>", "/a.txt>"}},
    };
    const fs::path dest = disk / "dest";
    fs::create_directories(disk / "src" / "sub");
    taskstore::task_item item = folder_item(disk / "src", dest);
    item.add_date1 = 0;
    item.keep1 = 1;
    save({item});
    ASSERT_EQ(run_once(), 0); // the old copy
    for (const flush_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(disk / "src" / "a.txt", c.name);
        write_file(disk / "src" / "sub" / "b.txt", c.name);
        const fs::path log = disk / (std::string(c.name) + ".log");
        test::trace_runner(job_runner(), log,
                           "-e trace=syncfs,fsync,rename,renameat2,unlinkat" + c.options);
        ASSERT_EQ(run_once(), 0);
        ASSERT_EQ(file_text(dest / "src" / "sub" / "b.txt"), c.name);

        const std::vector<std::string> calls = test::lines_of(log);
        const auto at = [&](std::size_t from, auto matches) {
            return static_cast<std::size_t>(
                std::find_if(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end(),
                             matches) -
                calls.begin());
        };
        const std::size_t exchange = at(0, [](const std::string& call) {
            return call.starts_with("renameat2(") &&
                   call.find("RENAME_EXCHANGE) = 0") != std::string::npos;
        });
        ASSERT_LT(exchange, calls.size()) << file_text(log);
        // The flush that counts is the one after cp has ended, not a writeback while it ran.
        const std::size_t copied =
            at(0, [](const std::string& call) { return call.starts_with("--- SIGCHLD"); });
        for (const std::string& end : c.flushed_staged) {
            EXPECT_LT(at(copied,
                         [&](const std::string& call) {
                             return (call.starts_with("fsync(") || call.starts_with("syncfs(")) &&
                                    call.find(".telmaris-unfinished-") != std::string::npos &&
                                    call.find(end) != std::string::npos && call.ends_with(" = 0");
                         }),
                      exchange)
                << end << " is not flushed before the rename\n"
                << file_text(log);
        }
        const std::size_t dest_flush = at(exchange, [&](const std::string& call) {
            return call.starts_with("fsync(") &&
                   call.find("<" + dest.string() + ">)") != std::string::npos;
        });
        const std::size_t old_copy_gone =
            at(exchange, [](const std::string& call) { return call.starts_with("unlinkat("); });
        EXPECT_LT(dest_flush, old_copy_gone) << file_text(log);
        EXPECT_LT(old_copy_gone, calls.size()) << "the old copy was not removed";
        // Our own files, the note and the outcome, are each flushed under their temporary name.
        std::size_t renames = 0;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            if (!calls[k].starts_with("rename(\"")) {
                continue;
            }
            ++renames;
            const std::string temporary = calls[k].substr(8, calls[k].find('"', 8) - 8);
            EXPECT_LT(at(0,
                         [&](const std::string& call) {
                             return call.starts_with("fsync(") &&
                                    call.find("<" + temporary + ">)") != std::string::npos;
                         }),
                      k)
                << temporary << " is renamed before it is flushed";
        }
        EXPECT_EQ(renames, 2U) << "the note and the outcome";
    }
}

// A description is written and flushed before it has its name, and its name is on the disk before
// its runner starts: a power cut never leaves a job half described.
TEST_F(monitor_faults, a_job_description_is_on_the_disk_before_its_runner_starts) {
    if (!test::strace_works()) {
        GTEST_SKIP()
            << "strace is missing or may not trace here; the description's flush is untested";
    }
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "dest")});
    const fs::path log = disk / "monitor.log";
    ASSERT_EQ(test::run_program(test::strace_program,
                                {"-f", "-q", "-y", "-E", test::untraceable_checks_off, "-o", log,
                                 "-e", "trace=fsync,linkat,execve", monitor()},
                                program.path()),
              0);
    const std::vector<std::string> calls = test::lines_of(log);
    const auto at = [&](auto matches) {
        return static_cast<std::size_t>(std::find_if(calls.begin(), calls.end(), matches) -
                                        calls.begin());
    };
    const std::string jobs = platform::path_text(jobs::jobs_folder_of(program.path()));
    const std::size_t named = at([&](const std::string& call) {
        return call.find("linkat(") != std::string::npos &&
               call.find(".job\"") != std::string::npos;
    });
    const std::size_t started = at([&](const std::string& call) {
        return call.find("execve(\"" + platform::path_text(job_runner())) != std::string::npos;
    });
    ASSERT_LT(named, calls.size()) << file_text(log);
    ASSERT_LT(started, calls.size()) << file_text(log);
    // Written without a name, the description's descriptor is shown as a deleted entry.
    EXPECT_LT(at([&](const std::string& call) {
                  return call.find("fsync(") != std::string::npos &&
                         call.find("<" + jobs + "/#") != std::string::npos;
              }),
              named)
        << file_text(log);
    const auto folder_flush =
        std::find_if(calls.begin() + static_cast<std::ptrdiff_t>(named), calls.end(),
                     [&](const std::string& call) {
                         return call.find("fsync(") != std::string::npos &&
                                call.find("<" + jobs + ">)") != std::string::npos;
                     });
    EXPECT_LT(static_cast<std::size_t>(folder_flush - calls.begin()), started) << file_text(log);
}

// Monitor resident under a clock that starts at a set moment (its runners inherit it), for the
// rows whose fault shows only as days pass or the clock is set.
class monitor_faults_clock : public monitor_faults {
protected:
    monitor_faults_clock() {
        fs::create_directories(disk / "src");
        write_file(disk / "src" / "a.txt", "a");
    }

    void save_scheduled(const taskstore::task_item& item, const char* options) {
        taskstore::task_table table;
        table.mode = 2;
        table.kolvo = 1;
        table.item(1) = item;
        ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
        write_file(program / "options.ini", options);
    }

    /// Started with the clock at `start` (yyyy-mm-dd hh:mm:ss), until `done` holds and a second
    /// more for any later line, then killed.
    bool resident_at(const char* start, const std::function<bool()>& done) const {
        std::optional<test::process> started;
        {
            const test::clock_set_to clock(start);
            started = test::start_program(monitor(), {}, program.path());
        }
        if (!started) {
            return false;
        }
        const bool held = test::eventually(done);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        test::kill_program(*started);
        test::end_programs_in(program.path());
        return held;
    }

    std::size_t told(taskstore::journal_event event) const {
        const std::vector<taskstore::journal_event> events = journal_events();
        return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
    }
};

// A tick that runs an item and credits an outcome already on the disk writes settings.ini once,
// after the ledger: Monitor killed between the two, the next start takes the item's advanced run
// date and its count from the intent log, so the item is not run again and the copy counts once.
TEST_F(monitor_faults_clock, killed_between_the_ticks_ledger_and_settings_runs_no_item_twice) {
    if (!test::strace_works()) {
        GTEST_SKIP() << "strace is missing or may not trace here; the kill point is untested";
    }
    const fs::path dest = disk / "dest";
    taskstore::task_table table;
    table.mode = 2;
    table.invisible = 1;
    table.kolvo = 1;
    table.item(1) = folder_item(disk / "src", dest);
    table.item(1).frequency = 1;
    table.item(1).run_date = "10.03.2027";
    table.item(1).run_time = "10:30";
    ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
    // An earlier Monitor's copy, whose outcome its runner wrote after that Monitor ended.
    const fs::path earlier = dest / "src_01.01.2020";
    fs::create_directories(earlier);
    write_file(earlier / "a.txt", "a");
    jobs::job_outcome planted;
    planted.job.id = jobs::new_job_id();
    planted.job.item = 1;
    planted.job.destination = 1;
    planted.job.source = platform::path_text(disk / "src");
    planted.job.destination_folder = platform::path_text(dest);
    planted.job.final_name = "src_01.01.2020";
    planted.job.copy_path = platform::path_text(earlier);
    planted.state = jobs::job_state::succeeded;
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    fs::create_directories(jobs);
    ASSERT_TRUE(jobs::write_outcome(jobs, planted));

    // Both starts in the item's minute: the second runs it again unless its run date moved.
    // The sanitizer's options strace sets keep the clock's library preloaded ahead of it.
    const test::clock_set_to clock("2027-03-10 10:30:00");
    const fs::path log = disk / "monitor.log";
    const std::optional<test::process> traced = test::start_program(
        test::strace_program,
        {"-f", "-q", "-E", test::untraceable_checks_off + ":verify_asan_link_order=0", "-o", log,
         "-P", program / taskstore::new_ledger_file_name, "-e", "trace=rename", "-e",
         "inject=rename:delay_exit=10s", monitor()},
        program.path());
    ASSERT_TRUE(traced);
    std::optional<pid_t> held;
    const bool renamed = test::eventually([&] {
        held = test::stopped_program(monitor());
        return held && ledger() == taskstore::copy_ledger{{1, 1, platform::path_text(earlier)}};
    });
    if (held) {
        ::kill(*held, SIGKILL);
    }
    test::kill_program(*traced);
    ASSERT_TRUE(renamed) << file_text(log);
    ASSERT_EQ(loaded().item(1).run_date, "10.03.2027")
        << "settings.ini was written before the kill";

    static_cast<void>(test::eventually(
        [&] { return jobs::job_files(jobs, jobs::description_extension).empty(); }));
    const std::optional<test::process> next = test::start_program(monitor(), {}, program.path());
    ASSERT_TRUE(next);
    // monitor.hidden is left once the first tick is done.
    const bool settled = test::eventually([&] {
        return fs::exists(program / "monitor.hidden") &&
               jobs::job_files(jobs, jobs::description_extension).empty() &&
               jobs::job_files(jobs, jobs::outcome_extension).empty() &&
               jobs::job_files(jobs, ".credit").empty();
    });
    test::kill_program(*next);
    ASSERT_TRUE(settled) << names_in(jobs).size() << " files left in the jobs folder";
    const std::vector<taskstore::journal_event> told = journal_events();
    EXPECT_EQ(std::count(told.begin(), told.end(), taskstore::journal_event::item_started), 1)
        << file_text(program / taskstore::journal_file_name);
    const taskstore::task_table after = loaded();
    EXPECT_EQ(after.item(1).run_date, "11.03.2027");
    // The earlier copy, and today's when its runner outlived the kill, each counted once.
    const taskstore::copy_ledger recorded = ledger();
    EXPECT_EQ(recorded.front(), (taskstore::ledger_record{1, 1, platform::path_text(earlier)}));
    EXPECT_EQ(after.item(1).made1, static_cast<int>(recorded.size()));
}

TEST_F(monitor_faults_clock, an_item_run_once_is_not_copied_again_the_next_day) {
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.frequency = 0;
    item.run_date = "10.03.2027";
    item.run_time = "10:30";
    save_scheduled(item, "");
    using taskstore::journal_event;
    ASSERT_TRUE(resident_at("2027-03-10 10:30:05",
                            [&] { return told(journal_event::copy_recorded) == 1; }));
    ASSERT_TRUE(resident_at("2027-03-11 10:30:05",
                            [&] { return told(journal_event::monitor_started) == 2; }));
    EXPECT_EQ(told(journal_event::item_started), 1U);
    EXPECT_EQ(names_in(disk / "dest"), std::vector<std::string>{"src_10.03.2027"});
}

// A copy at 16:11 five days before, a catch-up copy with the clock a year ahead, then the clock
// set back: the run date left a year ahead would have stopped every copy until then.
TEST_F(monitor_faults_clock, a_clock_set_forward_then_back_does_not_stop_the_copies) {
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.frequency = 1;
    item.run_date = "06.03.2027";
    item.run_time = "16:11";
    save_scheduled(item, "catch_up=1\n");
    using taskstore::journal_event;
    const test::fake_clock then{{2027, 3, 5}, "16:11:30"};
    ASSERT_TRUE(taskstore::run_journal(program.path(), then)
                    .write({journal_event::job_succeeded, 1, 1, item.source,
                            platform::path_text(disk / "dest" / "src_05.03.2027"), "1 s"}));

    ASSERT_TRUE(resident_at("2028-03-10 16:20:00",
                            [&] { return told(journal_event::copy_recorded) == 1; }));
    ASSERT_EQ(loaded().item(1).run_date, "11.03.2028");
    ASSERT_TRUE(resident_at("2027-03-10 16:20:00", [&] {
        return told(journal_event::copy_recorded) == 2;
    })) << file_text(program / "runs.log");
    EXPECT_EQ(loaded().item(1).run_date, "11.03.2027");
    EXPECT_EQ(file_text(disk / "dest" / "src_10.03.2027" / "a.txt"), "a");
}

} // namespace
} // namespace telmaris
