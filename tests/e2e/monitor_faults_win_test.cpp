// The fault table through the built Monitor.exe and job_runner.exe under Windows, with the real
// xcopy: the rows that need no mount and no link. A canary tree outside every destination must
// survive every row.
#include "platform/file_ops.h"
#include "platform/job_files.h"
#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/task_files.h"
#include "tests/support/files.h"
#include "tests/support/run_program_win.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

// After windows.h, whose definitions it needs.
#include <tlhelp32.h>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using test::file_text;
using test::write_file;

class monitor_faults : public testing::Test {
protected:
    monitor_faults() {
        fs::copy_file(platform::to_path(MONITOR_BINARY), program / "Monitor.exe");
        fs::copy_file(platform::to_path(JOB_RUNNER_BINARY), program / "job_runner.exe");
        fs::create_directories(canary / "deep");
        write_file(canary / "deep" / "victim.txt", "keep");
        fs::create_directories(disk / "dest");
        today = taskstore::date_text(taskstore::system_clock().today());
    }

    ~monitor_faults() override {
        EXPECT_EQ(file_text(canary / "deep" / "victim.txt"), "keep") << "outside a destination";
        end_programs_of_the_program_folder();
    }

    // A runner whose start a kill of Monitor cut short stays suspended for ever, holding nothing
    // of the job's but still the program folder and what Wine gave it of the test's output.
    /// How many there were.
    int end_programs_of_the_program_folder() const {
        int ended = 0;
        const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more != 0;
             more = ::Process32NextW(snapshot, &entry)) {
            const HANDLE process = ::OpenProcess(
                PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
            if (process == nullptr) {
                continue;
            }
            wchar_t image[MAX_PATH * 4];
            DWORD size = static_cast<DWORD>(std::size(image));
            if (::QueryFullProcessImageNameW(process, 0, image, &size) != 0 &&
                fs::path(std::wstring(image, size)).parent_path() == program.path()) {
                ::TerminateProcess(process, 9);
                ::WaitForSingleObject(process, 5000);
                ++ended;
            }
            ::CloseHandle(process);
        }
        ::CloseHandle(snapshot);
        return ended;
    }

    taskstore::task_item folder_item(const fs::path& source, const fs::path& dest) const {
        taskstore::task_item item;
        item.source = path_text(source);
        item.kind = 2;
        item.dest1 = path_text(dest);
        item.add_date1 = 1;
        item.keep1 = 3;
        item.keep2 = 1;
        return item;
    }

    void save(std::vector<taskstore::task_item> items) {
        table.mode = 1;
        table.kolvo = static_cast<std::int16_t>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            table.item(static_cast<int>(i) + 1) = items[i];
        }
        ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
    }

    /// Monitor.exe in run-once mode, to its end: its exit status, 0 when every copy succeeded, 1
    /// when any did not, 2 when the task could not be read.
    std::optional<DWORD> run_once() const { return test::run_program(program / "Monitor.exe", {}); }

    taskstore::task_table loaded() const {
        taskstore::task_table read;
        taskstore::load_task(program.path(), read);
        return read;
    }

    taskstore::copy_ledger ledger() const {
        return taskstore::read_ledger(program.path()).value_or(taskstore::copy_ledger{{0, 0, "?"}});
    }

    std::vector<std::string> names_in(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(path_text(entry.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test::temp_folder program;
    test::temp_folder disk;
    test::temp_folder canary;
    taskstore::task_table table;
    std::string today;
};

bool within_30_s(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(monitor_faults, two_items_whose_sources_share_a_name_never_share_a_copy) {
    fs::create_directories(disk / "A" / "Docs");
    fs::create_directories(disk / "B" / "Docs");
    write_file(disk / "A" / "Docs" / "report.txt", "A");
    write_file(disk / "B" / "Docs" / "report.txt", "B");
    write_file(disk / "B" / "Docs" / "only-b.txt", "B");
    save({folder_item(disk / "A" / "Docs", disk / "dest"),
          folder_item(disk / "B" / "Docs", disk / "dest")});
    ASSERT_EQ(run_once(), DWORD{1}) << "the refused copy is a failure";

    const fs::path copy = disk / "dest" / ("Docs_" + today);
    EXPECT_EQ(file_text(copy / "report.txt"), "A");
    EXPECT_FALSE(fs::exists(copy / "only-b.txt")) << "the two items' files were mixed";
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, path_text(copy)}}));
    EXPECT_EQ(loaded().item(2).made1, 0) << "a copy that was not made is not counted";
    EXPECT_TRUE(fs::is_empty(platform::jobs_folder_of(program.path())));
}

TEST_F(monitor_faults, a_run_once_task_that_cannot_be_read_ends_with_2_and_says_why) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "dest")});
    write_file(program / "arc.ini", "");
    ASSERT_EQ(run_once(), DWORD{2});
    EXPECT_TRUE(fs::is_empty(disk / "dest"));
    std::vector<taskstore::journal_event> events;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        events.push_back(record.entry.event);
    }
    EXPECT_EQ(events,
              (std::vector<taskstore::journal_event>{taskstore::journal_event::monitor_started,
                                                     taskstore::journal_event::task_unreadable,
                                                     taskstore::journal_event::monitor_ended}));
}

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
        ASSERT_EQ(run_once(), DWORD{0});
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

TEST_F(monitor_faults, a_nul_byte_in_the_ledger_leaves_it_unread_and_deletes_nothing) {
    fs::create_directories(disk / "src");
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    const std::string damaged = "1\r\n1\r\n\"" + path_text(disk / "dest") + std::string("\0", 1) +
                                "\\..\\..\\" + path_text(canary.path()) + "\"\r\n";
    write_file(program / "past_copys.ini", damaged);
    ASSERT_EQ(run_once(), DWORD{0});
    EXPECT_EQ(file_text(program / "past_copys.ini"), damaged) << "a damaged ledger is kept";
    EXPECT_TRUE(fs::exists(disk / "dest" / ("src_" + today)));
}

// A drive letter that no disk has, and a folder that is not there.
TEST_F(monitor_faults, an_unmounted_destination_is_not_made_up) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "media" / "usb" / "backup"),
          folder_item(disk / "src", "Q:\\backup")});
    ASSERT_EQ(run_once(), DWORD{1});
    EXPECT_FALSE(fs::exists(disk / "media"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    EXPECT_EQ(loaded().item(2).made1, 0);
    EXPECT_FALSE(fs::exists(program / "past_copys.ini"));
}

TEST_F(monitor_faults, with_the_date_off_a_failing_run_keeps_the_old_copy_whole) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "first");
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.add_date1 = 0;
    item.keep1 = 1;
    save({item});
    ASSERT_EQ(run_once(), DWORD{0});
    ASSERT_EQ(file_text(disk / "dest" / "src" / "a.txt"), "first");

    fs::remove_all(disk / "src"); // the source vanishes
    ASSERT_EQ(run_once(), DWORD{1});
    EXPECT_EQ(file_text(disk / "dest" / "src" / "a.txt"), "first");
    EXPECT_EQ(names_in(disk / "dest"), (std::vector<std::string>{"src"}));
    EXPECT_EQ(loaded().item(1).made1, 1);
}

// The archiver would take "-sdel" for its switch to delete what it archived.
TEST_F(monitor_faults, a_relative_source_named_like_a_switch_is_refused_and_left_in_place) {
    const fs::path log = disk / "made.log";
    const fs::path archiver = disk / "slow_archiver.exe";
    fs::copy_file(platform::to_path(SLOW_ARCHIVER_BINARY), archiver);
    write_file(program / "-sdel", "the user's file");
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.source = "-sdel";
    item.kind = 1;
    item.arc_on1 = 1;
    item.arc_cmd1 = path_text(archiver) + " " + path_text(log);
    save({item});

    ASSERT_EQ(run_once(), DWORD{1}) << "the refused copy is a failure";
    EXPECT_EQ(file_text(program / "-sdel"), "the user's file");
    EXPECT_FALSE(fs::exists(log)) << "the archiver was run";
    EXPECT_TRUE(fs::is_empty(disk / "dest"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    bool told = false;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        told = told || (record.entry.event == taskstore::journal_event::destination_skipped &&
                        record.entry.detail == "the source -sdel is not an absolute path");
    }
    EXPECT_TRUE(told) << "the journal does not say why the copy was refused";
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
    const std::optional<DWORD> status = run_once();
    ::CloseHandle(in_use);

    ASSERT_EQ(status, DWORD{1}) << "a copy that left a file out is told to the caller";
    const fs::path copy = disk / "dest" / ("src_" + today);
    EXPECT_EQ(file_text(copy / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(copy / "in use.txt"));
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, path_text(copy)}}));
    EXPECT_EQ(loaded().item(1).made1, 1);
    std::vector<std::pair<taskstore::journal_event, std::string>> told;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        if (record.entry.event == taskstore::journal_event::job_succeeded_with_errors ||
            record.entry.event == taskstore::journal_event::file_unreadable) {
            told.emplace_back(record.entry.event, record.entry.copy_path);
        }
    }
    EXPECT_EQ(told, (std::vector<std::pair<taskstore::journal_event, std::string>>{
                        {taskstore::journal_event::job_succeeded_with_errors, path_text(copy)},
                        {taskstore::journal_event::file_unreadable,
                         path_text(disk / "src" / "in use.txt")}}));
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

    ASSERT_EQ(run_once(), DWORD{0});
    EXPECT_FALSE(fs::exists(old_copy)) << "the old copy is still under its name";
    ASSERT_TRUE(within_30_s([&] { return !platform::job_files(jobs, ".deletion").empty(); }));
    EXPECT_EQ(end_programs_of_the_program_folder(), 1) << "no runner was deleting";
    ASSERT_EQ(deleting().size(), 1U) << "the deletion ended before it was stopped";

    ASSERT_EQ(run_once(), DWORD{0});
    EXPECT_TRUE(within_30_s([&] {
        return deleting().empty() && platform::job_files(jobs, ".deletion").empty();
    })) << "the stopped deletion was not finished";
    EXPECT_EQ(names_in(disk / "dest"), std::vector<std::string>{"src_" + today});
}

// Monitor.exe ended at random moments, during its jobs and during its writes: every start loads,
// no temporary file outlives the next start, and every complete copy is credited once.
TEST_F(monitor_faults, terminated_at_random_moments_loses_and_doubles_no_credit) {
    const fs::path log = disk / "made.log";
    const fs::path archiver = disk / "slow_archiver.exe";
    fs::copy_file(platform::to_path(SLOW_ARCHIVER_BINARY), archiver);
    write_file(disk / "notes.txt", "notes");
    taskstore::task_item item = folder_item(disk / "notes.txt", disk / "dest");
    item.kind = 1;
    item.arc_on1 = 1;
    item.arc_cmd1 = path_text(archiver) + " " + path_text(log);
    item.keep1 = 32;
    save({item});

    std::mt19937 random(20261222);
    for (int kill = 0; kill < 30; ++kill) {
        const std::optional<HANDLE> monitor = test::start_program(program / "Monitor.exe", {});
        ASSERT_TRUE(monitor);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 600));
        ::TerminateProcess(*monitor, 9);
        ::WaitForSingleObject(*monitor, INFINITE);
        ::CloseHandle(*monitor);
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
    ASSERT_EQ(run_once(), DWORD{0});

    std::size_t made = 0;
    for (std::size_t at = 0; (at = file_text(log).find("made", at)) != std::string::npos; ++at) {
        ++made;
    }
    EXPECT_GT(made, 0U);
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
        EXPECT_TRUE(name == "Monitor.exe" || name == "job_runner.exe" || name == "jobs" ||
                    name == "task.ini" || name == "settings.ini" || name == "arc.ini" ||
                    name == "past_copys.ini" || name == "task.lock" || name == "runs.log")
            << name << " outlived the next start";
    }
    EXPECT_EQ(names_in(disk / "dest"), (std::vector<std::string>{"notes.txt_" + today + ".7z"}));
}

} // namespace
} // namespace telmaris
