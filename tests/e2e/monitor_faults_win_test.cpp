// The fault table's rows that need what only Windows has: drive letters, files held without
// sharing, runners ended from outside. A canary tree outside every destination must survive
// every row.
#include "jobs/job_files.h"
#include "platform/file_ops.h"
#include "platform/long_path_win.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/reason_text.h"
#include "tests/e2e/monitor_faults.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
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

/// The top-level windows of process `id`, hidden ones too: those the session's end reaches.
std::vector<HWND> windows_of(DWORD id) {
    struct search {
        DWORD id;
        std::vector<HWND> found;
    } wanted{id, {}};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* look = reinterpret_cast<search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == look->id) {
                look->found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

/// The reasons of the journal's job-failed lines, in order.
std::vector<jobs::failure_reason> failures_told(const fs::path& program) {
    std::vector<jobs::failure_reason> told;
    for (const taskstore::journal_record& record : taskstore::read_journal(program)) {
        if (record.entry.event == taskstore::journal_event::job_failed) {
            told.push_back(jobs::reason_of_detail(record.entry.detail));
        }
    }
    return told;
}

std::vector<std::string> english_of(const std::vector<jobs::failure_reason>& reasons) {
    std::vector<std::string> english;
    for (const jobs::failure_reason& reason : reasons) {
        english.push_back(reason.english);
    }
    return english;
}

/// A file `length` characters deep below `root` once `root` is `copied_as` (that many characters
/// long): its path below `root`. Made in the extended form, which no length limit applies to.
fs::path make_deep_file(const fs::path& root, std::size_t copied_as, std::size_t length) {
    std::wstring inside;
    const std::size_t wanted = length - copied_as - 1;
    while (inside.size() + 1 + 40 + 1 + 8 <= wanted) {
        inside += std::wstring(40, L'd') + L"\\";
    }
    inside += std::wstring(wanted - inside.size() - 4, L'f') + L".txt";
    const fs::path file = fs::path(platform::extended_length(root.wstring())) / inside;
    fs::create_directories(file.parent_path());
    write_file(file, "deep");
    return inside;
}

// The session ends as the system ends it, window by window: a hidden Monitor journals its end
// as its own "Завершить" would, before the system ends the process.
TEST_F(monitor_faults, the_end_of_the_session_ends_a_hidden_monitor_journaled) {
    const std::optional<test::process> resident = start_resident(true);
    ASSERT_TRUE(resident);
    const DWORD id = ::GetProcessId(*resident);
    std::vector<HWND> windows;
    ASSERT_TRUE(eventually([&] { return !(windows = windows_of(id)).empty(); }))
        << "no window hears the session's end";
    for (const HWND window : windows) {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 5000,
                              &answer);
        ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 5000,
                              &answer);
    }
    EXPECT_EQ(test::wait_for_end(*resident, 30), 0);
    ASSERT_FALSE(journal_events().empty());
    EXPECT_EQ(journal_events().back(), taskstore::journal_event::monitor_ended);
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
    // Each run finds one crafted record before the day's copy, which rotates it out: a copy
    // made again under its name takes its own record, so the ledger is written for each run.
    const std::string canary_text = path_text(canary.path());
    const std::vector<std::string> crafted = {path_text(dest) + "\\..\\..\\" +
                                                  path_text(canary.path().filename()),
                                              path_text(dest),
                                              path_text(dest) + "\\",
                                              "deep",
                                              canary_text.substr(0, 2),
                                              canary_text + "\\deep",
                                              path_text(dest) + "\\.\\..\\x"};
    for (const std::string& path : crafted) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, path}}));
        ASSERT_EQ(run_once(), 0);
        EXPECT_EQ(file_text(dest / "user's own file.txt"), "mine");
        EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, path_text(dest / ("src_" + today))}}));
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
    const fs::path jobs = jobs::jobs_folder_of(program.path());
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
    ASSERT_TRUE(eventually([&] { return !jobs::job_files(jobs, ".deletion").empty(); }));
    EXPECT_EQ(test::end_programs_in(program.path()), 1) << "no runner was deleting";
    ASSERT_EQ(deleting().size(), 1U) << "the deletion ended before it was stopped";

    ASSERT_EQ(run_once(), 0);
    EXPECT_TRUE(eventually([&] {
        return deleting().empty() && jobs::job_files(jobs, ".deletion").empty();
    })) << "the stopped deletion was not finished";
    EXPECT_EQ(names_in(disk / "dest"), std::vector<std::string>{"src_" + today});
}

// Windows' limit is 260 characters with the ending NUL. A tree whose copy is 242 deep went past
// it while staged under the long name of before; one deeper than the limit, and a source path
// past it (which crashed Wine's xcopy and left the job hanging), are refused before xcopy starts,
// the path named.
TEST_F(monitor_faults, paths_past_windows_limit_are_refused_and_the_path_named) {
    const fs::path dest = disk / "dest";
    const fs::path fits = disk / "fits";
    const fs::path copy = dest / ("fits_" + today);
    const fs::path fitting = make_deep_file(fits, copy.wstring().size(), 242);
    const fs::path deep = disk / "deep";
    const fs::path too_deep =
        make_deep_file(deep, (dest / ("deep_" + today)).wstring().size(), 260);
    const fs::path long_source = disk / "long";
    const fs::path too_long = make_deep_file(long_source, long_source.wstring().size(), 281);
    save({folder_item(fits, dest), folder_item(deep, dest), folder_item(long_source, dest)});

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run_once(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(file_text(fs::path(platform::extended_length((copy / fitting).wstring()))), "deep");
    EXPECT_EQ(names_in(dest), std::vector<std::string>{"fits_" + today})
        << "a refused copy left something behind";
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, path_text(copy)}}));
    const std::vector<jobs::failure_reason> reasons = failures_told(program.path());
    for (const jobs::failure_reason& reason : reasons) {
        EXPECT_EQ(reason.kind, jobs::reason_kind::path_too_long) << reason.english;
    }
    std::vector<std::string> told = english_of(reasons);
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{
                        "the copy would have a path of 260 characters, past the 259 that Windows "
                        "allows: " +
                            path_text(dest / ("deep_" + today) / too_deep),
                        "the source path " + path_text(long_source / too_long) +
                            " is 281 characters long, past the 259 that Windows allows"}));
    // The user reads of the source's file, not of the copy's path through its staging folder.
    bool told_the_file = false;
    for (const jobs::failure_reason& reason : reasons) {
        told_the_file =
            told_the_file || taskstore::reason_text(reason).starts_with(
                                 "«" + path_text(deep / too_deep) + "» не поместится в копию");
    }
    EXPECT_TRUE(told_the_file);
}

// A stand-in xcopy beside the runner, which starts the first it finds there, that prints nothing
// and never ends: the job fails saying so, instead of hanging until someone kills it.
TEST_F(monitor_faults, a_hung_xcopy_is_ended_and_told) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    fs::copy_file(platform::to_path(SILENT_COMMAND_BINARY), program / "xcopy.exe");
    save({folder_item(disk / "src", disk / "dest")});
    ASSERT_EQ(::SetEnvironmentVariableW(L"TELMARIS_HANG_SECONDS", L"3"), TRUE);
    const int status = run_once();
    ::SetEnvironmentVariableW(L"TELMARIS_HANG_SECONDS", nullptr);

    ASSERT_EQ(status, 1);
    EXPECT_TRUE(fs::is_empty(disk / "dest"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    const std::string as_run =
        "xcopy \"" + path_text(disk / "src") + "\" \"" + path_text(disk / "dest") + "\\";
    const std::vector<jobs::failure_reason> reasons = failures_told(program.path());
    ASSERT_EQ(reasons.size(), 1U);
    EXPECT_EQ(reasons[0].kind, jobs::reason_kind::command_hung);
    EXPECT_EQ(reasons[0].field("seconds"), "3");
    const std::string& told = reasons[0].english;
    EXPECT_TRUE(told.starts_with("the command hung: it showed no sign of work for 3 s and was "
                                 "ended; command: " +
                                 as_run))
        << told;
    EXPECT_NE(told.find("\" /e/y/k/r/h/c; exit status "), std::string::npos)
        << "not the command as run: " << told;
}

// Under Wine, Z: is the Linux root, and sysfs lets nobody make anything in it, root included.
TEST_F(monitor_faults, a_write_protected_destination_is_named_in_words) {
    const fs::path protected_folder = L"Z:\\sys\\kernel";
    if (!fs::is_directory(protected_folder)) {
        GTEST_SKIP() << "no folder here that refuses every write";
    }
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", protected_folder)});
    ASSERT_EQ(run_once(), 1);
    const std::vector<jobs::failure_reason> reasons = failures_told(program.path());
    ASSERT_EQ(reasons.size(), 1U);
    EXPECT_EQ(reasons[0].kind, jobs::reason_kind::staging_refused);
    EXPECT_EQ(reasons[0].field("cause"), "no-access");
    EXPECT_EQ(
        english_of(reasons),
        std::vector<std::string>{"the destination folder Z:\\sys\\kernel is write-protected, "
                                 "or this user may not write in it: access denied (error 5)"});
}

} // namespace
} // namespace telmaris
