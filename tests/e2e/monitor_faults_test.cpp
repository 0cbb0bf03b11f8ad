// The fault table through the built Monitor and job runner with the system's own copy commands:
// the rows that read the same on every system.
#include "config/task_editor.h"
#include "jobs/deletion_job.h"
#include "jobs/field_lines.h"
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "monitor/intent_log.h"
#include "platform/file_lock.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/reason_text.h"
#include "taskstore/single_instance.h"
#include "tests/e2e/monitor_faults.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/start_menu_entries.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using test::file_text;
using test::monitor_faults;
using test::names_in;
using test::write_file;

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
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, path_text(copy)}}));
    EXPECT_EQ(loaded().item(2).made1, 0) << "a copy that was not made is not counted";
    EXPECT_TRUE(fs::is_empty(jobs::jobs_folder_of(program.path())));
}

TEST_F(monitor_faults, a_run_once_task_that_cannot_be_read_ends_with_2_and_says_why) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "dest")});
    write_file(program / "arc.ini", "");
    ASSERT_EQ(run_once(), 2);
    EXPECT_TRUE(fs::is_empty(disk / "dest"));
    EXPECT_EQ(journal_events(),
              (std::vector<taskstore::journal_event>{taskstore::journal_event::monitor_started,
                                                     taskstore::journal_event::task_unreadable,
                                                     taskstore::journal_event::monitor_ended}));
}

// Config tells whether a Monitor runs on its folder and whether it shows its window, and ends
// one as its own "Завершить" would: the end journaled, the program gone.
TEST_F(monitor_faults, config_sees_whether_a_monitor_runs_hidden_and_ends_it) {
    const taskstore::system_clock clock;
    jobs::system_job_starter starter(program.path());
    const config::task_editor editor(
        config::editor_services{program.path(), clock, starter, platform::native_profile()});
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        fs::remove(program / taskstore::journal_file_name);
        EXPECT_EQ(editor.monitor(), taskstore::monitor_presence::none);
        const std::optional<test::process> resident = start_resident(hidden);
        ASSERT_TRUE(resident);
        const taskstore::monitor_presence expected =
            hidden ? taskstore::monitor_presence::hidden : taskstore::monitor_presence::shown;
        EXPECT_TRUE(test::eventually([&] { return editor.monitor() == expected; }));

        editor.end_monitor();
        EXPECT_EQ(test::wait_for_end(*resident, 30), 0);
        EXPECT_EQ(editor.monitor(), taskstore::monitor_presence::none);
        ASSERT_FALSE(journal_events().empty());
        EXPECT_EQ(journal_events().back(), taskstore::journal_event::monitor_ended);
    }
}

TEST_F(monitor_faults, a_nul_byte_in_the_ledger_leaves_it_unread_and_deletes_nothing) {
    fs::create_directories(disk / "src");
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    const std::string up = path_text(fs::path("..") / ".." / "");
    const std::string damaged = "1\r\n1\r\n\"" + path_text(disk / "dest") + std::string("\0", 1) +
                                up + path_text(canary.path()) + "\"\r\n";
    write_file(program / "past_copys.ini", damaged);
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(file_text(program / "past_copys.ini"), damaged) << "a damaged ledger is kept";
    EXPECT_TRUE(fs::exists(disk / "dest" / ("src_" + today)));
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

// A hand-edited task can hold a relative path; it never reaches a program, where "-sdel" would
// be the archiver's switch to delete what it archived.
TEST_F(monitor_faults, a_relative_source_named_like_a_switch_is_refused_and_left_in_place) {
    const fs::path log = disk / "made.log";
    write_file(program / "-sdel", "the user's file");
    taskstore::task_item item = folder_item("-sdel", disk / "dest");
    archive_slowly(item, log);
    save({item});

    ASSERT_EQ(run_once(), 1) << "the refused copy is a failure";
    EXPECT_EQ(file_text(program / "-sdel"), "the user's file");
    EXPECT_FALSE(fs::exists(log)) << "the archiver was run";
    EXPECT_TRUE(fs::is_empty(disk / "dest"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    bool told = false;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        const jobs::failure_reason why = jobs::reason_of_detail(record.entry.detail);
        told = told || (record.entry.event == taskstore::journal_event::destination_skipped &&
                        why.kind == jobs::reason_kind::source_not_absolute &&
                        why.english == "the source -sdel is not an absolute path");
    }
    EXPECT_TRUE(told) << "the journal does not say why the copy was refused";
}

// A copy whose path is its own source, date off, would be swapped in for the source and the
// source deleted as the old copy: the folder x/docs copied into x, the file d/file.txt into d.
TEST_F(monitor_faults, a_copy_onto_its_own_source_is_refused_and_the_source_left_whole) {
    struct source_case {
        const char* name;
        fs::path source;
        std::int16_t kind;
        fs::path dest;
    };
    const source_case cases[] = {
        {"a folder", disk / "x" / "docs", 2, disk / "x"},
        {"a file", disk / "d" / "file.txt", 1, disk / "d"},
    };
    fs::create_directories(disk / "x" / "docs" / "sub");
    write_file(disk / "x" / "docs" / "sub" / "a.txt", "a");
    fs::create_directories(disk / "d");
    write_file(disk / "d" / "file.txt", "f");
    for (const source_case& c : cases) {
        SCOPED_TRACE(c.name);
        taskstore::task_item item = folder_item(c.source, c.dest);
        item.kind = c.kind;
        item.add_date1 = 0;
        item.keep1 = 1;
        save({item});
        ASSERT_EQ(run_once(), 1) << "the refused copy is a failure";
        EXPECT_EQ(loaded().item(1).made1, 0);
        bool told = false;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            const jobs::failure_reason why = jobs::reason_of_detail(record.entry.detail);
            told = told || (record.entry.event == taskstore::journal_event::destination_skipped &&
                            why.kind == jobs::reason_kind::copy_overlaps_source &&
                            why.field("way") == "same" &&
                            why.english == "the copy path " + path_text(c.source) +
                                               " is the source " + path_text(c.source) + " itself");
        }
        EXPECT_TRUE(told) << "the journal does not say why the copy was refused";
    }
    EXPECT_EQ(names_in(disk / "x"), std::vector<std::string>{"docs"});
    EXPECT_EQ(file_text(disk / "x" / "docs" / "sub" / "a.txt"), "a");
    EXPECT_EQ(names_in(disk / "d"), std::vector<std::string>{"file.txt"});
    EXPECT_EQ(file_text(disk / "d" / "file.txt"), "f");
    EXPECT_FALSE(fs::exists(program / "past_copys.ini"));
}

// A source gone and an archiver not where the task says are each told as what they are, not in
// the copy command's own words, from the runner's outcome through the journal to the Russian.
TEST_F(monitor_faults, a_source_or_archiver_that_is_not_there_is_told_by_its_own_reason) {
    const fs::path archiver = disk / platform::to_path("нет такой папки") / "7z.exe";
    fs::create_directories(disk / platform::to_path("Фото"));
    write_file(disk / platform::to_path("Фото") / "a.jpg", "a");
    fs::create_directories(disk / "dest");
    struct gone_case {
        const char* name;
        fs::path source;
        std::int16_t kind;
        bool archived;
        jobs::reason_kind told;
        std::string russian;
    };
    const gone_case cases[] = {
        {"a folder source gone", disk / platform::to_path("Сканы"), 2, false,
         jobs::reason_kind::source_missing,
         "источник не найден: «" + path_text(disk / platform::to_path("Сканы")) + "»"},
        {"a file source gone", disk / platform::to_path("смета.txt"), 1, false,
         jobs::reason_kind::source_missing,
         "источник не найден: «" + path_text(disk / platform::to_path("смета.txt")) + "»"},
        {"an archiver path that does not exist", disk / platform::to_path("Фото"), 2, true,
         jobs::reason_kind::archiver_missing, "архиватор не найден: «" + path_text(archiver) + "»"},
    };
    for (const gone_case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(program / taskstore::journal_file_name);
        taskstore::task_item item = folder_item(c.source, disk / "dest");
        item.kind = c.kind;
        if (c.archived) {
            item.arc_on1 = 1;
            item.arc_cmd1 = path_text(archiver) + " a";
        }
        save({item});
        ASSERT_EQ(run_once(), 1);
        std::vector<std::string> told;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            const jobs::failure_reason why = jobs::reason_of_detail(record.entry.detail);
            if (why.kind != jobs::reason_kind::unknown) {
                told.push_back(std::string(jobs::reason_token(why.kind)) + " " +
                               taskstore::reason_text(why));
            }
        }
        const std::string expected = std::string(jobs::reason_token(c.told)) + " " + c.russian;
        EXPECT_EQ(told, std::vector<std::string>{expected});
        EXPECT_TRUE(fs::is_empty(disk / "dest")) << "a staging folder was left";
    }
}

// Monitor killed at random moments, during its jobs and during its writes: every start loads,
// no temporary file outlives the next start, and every complete copy is credited once.
TEST_F(monitor_faults, killed_at_random_moments_loses_and_doubles_no_credit) {
    const fs::path log = disk / "made.log";
    write_file(disk / "notes.txt", "notes");
    taskstore::task_item item = folder_item(disk / "notes.txt", disk / "dest");
    archive_slowly(item, log);
    item.keep1 = 32;
    save({item});

    std::mt19937 random(20261222);
    for (int kill = 0; kill < 30; ++kill) {
        const std::optional<test::process> running =
            test::start_program(monitor(), {}, program.path());
        ASSERT_TRUE(running);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 600));
        test::kill_program(*running);
        SCOPED_TRACE("after kill " + std::to_string(kill));
        ASSERT_NO_THROW(loaded());
        ASSERT_TRUE(taskstore::read_ledger(program.path()));
    }
    // A last whole run collects every outcome once the jobs have ended; a runner whose start
    // was cut short never does, and that run settles its job.
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    static_cast<void>(test::eventually(
        [&] { return jobs::job_files(jobs, jobs::description_extension).empty(); }));
    ASSERT_EQ(run_once(), 0);

    std::size_t made = 0;
    for (std::size_t at = 0; (at = file_text(log).find("made", at)) != std::string::npos; ++at) {
        ++made;
    }
    EXPECT_GT(made, 0U);
    // Every archive of the day took the place of the one before under the same name, and its
    // record: one copy stands, recorded once.
    const fs::path archive = disk / "dest" / ("notes.txt_" + today + ".7z");
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, path_text(archive)}}));
    EXPECT_EQ(loaded().item(1).made1, 1);
    EXPECT_EQ(names_in(jobs), std::vector<std::string>{}) << "left in the jobs folder";
    // Each copy's runner tells it once. A Monitor killed between its ledger write and its journal
    // line leaves a record untold, never one told twice.
    std::size_t succeeded = 0;
    std::size_t recorded = 0;
    for (const taskstore::journal_event event : journal_events()) {
        succeeded += event == taskstore::journal_event::job_succeeded ? 1U : 0U;
        recorded += event == taskstore::journal_event::copy_recorded ? 1U : 0U;
    }
    EXPECT_EQ(succeeded, made);
    EXPECT_LE(recorded, made);
    const std::vector<std::string> ours = {path_text(monitor().filename()),
                                           path_text(job_runner().filename()),
                                           "jobs",
                                           "task.ini",
                                           "settings.ini",
                                           "arc.ini",
                                           "past_copys.ini",
                                           "task.lock",
                                           "monitor.lock",
                                           "runs.log"};
    for (const std::string& name : names_in(program.path())) {
        EXPECT_NE(std::find(ours.begin(), ours.end(), name), ours.end())
            << name << " outlived the next start";
    }
    EXPECT_EQ(names_in(disk / "dest"), (std::vector<std::string>{"notes.txt_" + today + ".7z"}));
}

// job_runner missing, there but no program, or a program that cannot be loaded (seen only when
// its start fails): each copy is told as not started, naming it.
TEST_F(monitor_faults, a_job_runner_that_cannot_be_started_is_journaled_and_fails_the_run) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "dest")});
    const std::string runner = path_text(job_runner().filename());
    const struct {
        const char* name;
        const char* text; // none: missing
        bool executable;
    } cases[] = {{"missing", nullptr, false},
                 {"no program", "not a program", false},
                 {"cannot be loaded", "#!/no/such/interpreter\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(job_runner());
        if (c.text != nullptr) {
            write_file(job_runner(), c.text);
        }
        if (c.executable) {
            fs::permissions(job_runner(), fs::perms::owner_all);
        }
        fs::remove(program / "runs.log");
        ASSERT_EQ(run_once(), 1);
        EXPECT_TRUE(fs::is_empty(disk / "dest"));
        EXPECT_EQ(loaded().item(1).made1, 0);
        bool told = false;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            told = told || (record.entry.event == taskstore::journal_event::job_not_started &&
                            record.entry.item == 1 && record.entry.destination == 1 &&
                            record.entry.detail.find(runner) != std::string::npos);
        }
        EXPECT_TRUE(told) << "no job-not-started line names " << runner;
        EXPECT_TRUE(fs::is_empty(jobs::jobs_folder_of(program.path())));
    }
}

// A second Config or Monitor on a program folder where one runs calls the running one to the
// front and ends at once, writing none of the task's files; the running one answers by taking
// the request, and its hold on the folder goes with its process.
TEST_F(monitor_faults, a_second_start_calls_the_running_one_to_the_front_and_ends) {
    taskstore::task_item item = folder_item(disk / "src", disk / "dest");
    item.run_date = "01.01.2099";
    item.run_time = "12:00";
    taskstore::task_table scheduled;
    scheduled.mode = 2;
    scheduled.kolvo = 1;
    scheduled.item(1) = item;
    ASSERT_TRUE(taskstore::save_task_files(program.path(), scheduled).ok());
    const fs::path config = program / platform::to_path(CONFIG_BINARY).filename();
    fs::copy_file(platform::to_path(CONFIG_BINARY), config);
    // Its start would stop at a question about menu entries left by another test's folder.
    const test::start_menu_of menu(program.path());
    const auto task_files = [&] {
        std::vector<std::string> texts;
        for (const char* name : {"task.ini", "settings.ini", "arc.ini", "runs.log"}) {
            texts.push_back(file_text(program / name));
        }
        return texts;
    };

    struct program_row {
        fs::path binary;
        const char* lock;
        const char* request;
    };
    for (const program_row& row : {program_row{config, "config.lock", "config.front"},
                                   program_row{monitor(), "monitor.lock", "monitor.front"}}) {
        SCOPED_TRACE(row.lock);
        const fs::path lock = program / row.lock;
        const fs::path request = program / row.request;
        const auto free = [&] {
            return platform::file_lock::acquire(lock, std::chrono::milliseconds(0)).result ==
                   platform::lock_attempt::outcome::held;
        };
        // A request left from before is answered once the first start is up.
        write_file(request, "");
        const std::optional<test::process> first =
            test::start_program(row.binary, {}, program.path());
        ASSERT_TRUE(first);
        ASSERT_TRUE(test::eventually([&] { return !fs::exists(request); }))
            << "the running one never looked for a request";
        ASSERT_NO_THROW(loaded());
        const std::vector<std::string> before = task_files();
        const std::vector<std::string> names = names_in(program.path());

        EXPECT_EQ(test::run_program(row.binary, {}, program.path(), 20), 0)
            << "the second start did not end by itself";
        EXPECT_TRUE(test::eventually([&] { return !fs::exists(request); }))
            << "the running one was never called to the front";
        EXPECT_FALSE(free()) << "the first start no longer runs";
        EXPECT_EQ(task_files(), before);
        EXPECT_EQ(names_in(program.path()), names);

        test::kill_program(*first);
        EXPECT_TRUE(test::eventually(free)) << "the hold outlived its process";
    }
}

// Files planted in jobs/ name the canary and a user's folder inside the destination: neither is
// deleted or credited, and each is journaled as refused.
TEST_F(monitor_faults, files_planted_in_the_jobs_folder_delete_and_credit_nothing) {
    fs::create_directories(disk / "src");
    const fs::path dest = disk / "dest";
    for (const fs::path& folder :
         {dest / "user folder", canary / ".telmaris-deleting-planted", dest / "src_01.01.2020"}) {
        fs::create_directories(folder);
        write_file(folder / "mine.txt", "mine");
    }
    taskstore::task_item item = folder_item(disk / "src", dest);
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    const std::string old_copy = path_text(dest / "src_01.01.2020");
    ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, old_copy}}));
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    fs::create_directories(jobs);

    monitor::credit_intent note;
    note.ledger.changes = true; // "no ledger before": the ledger there now says it was written
    note.old_copies = {{path_text(canary.path()), "deep"}, {path_text(dest), "user folder"}};
    ASSERT_TRUE(monitor::write_intent_log(jobs, "1", note));
    jobs::job_outcome planted;
    planted.job.id = "2";
    planted.job.item = 1;
    planted.job.destination = 1;
    planted.job.source = item.source;
    planted.job.destination_folder = item.dest1;
    planted.job.final_name = "user folder";
    planted.job.copy_path = path_text(dest / "user folder");
    planted.state = jobs::job_state::succeeded;
    ASSERT_TRUE(jobs::write_outcome(jobs, planted));
    write_file(jobs::deletion_path(jobs, "3"),
               jobs::deletion_text({"3", path_text(canary.path()), ".telmaris-deleting-planted"}));

    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(file_text(dest / "user folder" / "mine.txt"), "mine");
    EXPECT_EQ(file_text(canary / ".telmaris-deleting-planted" / "mine.txt"), "mine");
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, path_text(dest / ("src_" + today))}}));
    EXPECT_EQ(loaded().item(1).made1, 1) << "the planted outcome was counted";
    // The old copy rotated out is deleted by a runner in the background, which may outlive
    // Monitor by a moment before its description goes.
    EXPECT_TRUE(test::eventually([&] { return names_in(jobs).empty(); }))
        << testing::PrintToString(names_in(jobs));
    std::vector<std::string> refused;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        if (record.entry.event == taskstore::journal_event::job_file_refused) {
            refused.push_back(record.entry.copy_path);
        }
    }
    std::sort(refused.begin(), refused.end());
    std::vector<std::string> expected = {
        path_text(canary / "deep"), path_text(canary / ".telmaris-deleting-planted"),
        path_text(dest / "user folder"), path_text(dest / "user folder")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(refused, expected);
}

// What a start of Monitor reads from jobs/ and would act on: a credit's intent log naming the
// newest recorded copy, an outcome of a success at no destination. Each is refused and journaled;
// every recorded copy stays, the run goes on, and the outcome is left where it was.
TEST_F(monitor_faults, planted_logs_and_outcomes_cost_no_kept_copy_and_stop_no_run) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path dest = disk / "dest";
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    const std::vector<std::string> kept = {"src_01.01.2020", "src_02.01.2020"};
    // Each as its own few lines, escaped as our files are: a path's '\\' is not a plain byte.
    const auto lines = [](const char* kind,
                          std::vector<std::pair<const char*, std::string>> fields) {
        jobs::field_writer out(kind);
        for (const auto& [key, value] : fields) {
            out.add(key, value);
        }
        return out.text();
    };
    struct planted_case {
        const char* name;
        const char* file;
        std::string text;
        fs::path refused; ///< the path the refusal names
        bool left;        ///< the planted file is still there after the run
    };
    const planted_case cases[] = {
        {"a credit log naming the newest recorded copy", "1.credit",
         lines("telmaris credit 1",
               {{"old_copy.folder", path_text(dest)}, {"old_copy.name", kept[1]}}),
         dest / kept[1], false},
        {"a success at no destination", "2.outcome",
         lines("telmaris outcome 1",
               {{"id", "2"}, {"source", path_text(disk / "src")}, {"state", "succeeded"}}),
         jobs / "2.outcome", true},
    };
    for (const planted_case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(program / "runs.log");
        fs::remove_all(jobs);
        fs::remove_all(dest);
        taskstore::copy_ledger records;
        for (const std::string& name : kept) {
            fs::create_directories(dest / name);
            write_file(dest / name / "a.txt", "kept");
            records.push_back({1, 1, path_text(dest / name)});
        }
        ASSERT_TRUE(taskstore::write_ledger(program.path(), records));
        taskstore::task_item item = folder_item(disk / "src", dest);
        item.made1 = 2;
        save({item});
        fs::create_directories(jobs);
        write_file(jobs / c.file, c.text);

        ASSERT_EQ(run_once(), 0);
        for (const std::string& name : kept) {
            EXPECT_EQ(file_text(dest / name / "a.txt"), "kept") << name;
        }
        EXPECT_EQ(file_text(dest / ("src_" + today) / "a.txt"), "a") << "the run was stopped";
        EXPECT_EQ(fs::exists(jobs / c.file), c.left);
        std::vector<std::string> refused;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            if (record.entry.event == taskstore::journal_event::job_file_refused) {
                refused.push_back(record.entry.copy_path);
            }
        }
        EXPECT_EQ(refused, std::vector<std::string>{path_text(c.refused)});
    }
}

} // namespace
} // namespace telmaris
