// An item's run through the engine: its copies started, credited, counted and rotated.
#include "platform/file_ops.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "tests/monitor/engine_fixture.h"
#include "tests/support/files.h"

namespace telmaris::monitor {
namespace {

namespace fs = std::filesystem;
using jobs::job_state;

// Runs an engine over successive days against a starter that fakes the copy jobs, and checks that
// three things agree: the counts made1 and made2, the ledger of copy paths, and the copies on
// disk. run_day takes one day's copies from start to credit. Where the time in between matters, a
// test sets starter.next_state to running, then calls tick, starter.finish and poll_jobs in that
// order. The run date moves on when a run starts, while count and ledger wait for the copy to
// succeed, so a failed copy pushes no good one out.
class item_run_test : public engine_fixture {};

// Keep 2, no destination 2, empty ledger: runs 3 and 4 each delete the oldest copy whole.
TEST_F(item_run_test, worked_rotation_sequence_with_folder_copies) {
    add_daily_item(2);
    engine runner = loaded_engine();
    const std::string a = on_disk("b1/docs_08.04.2021");
    const std::string b = on_disk("b1/docs_09.04.2021");
    const std::string c = on_disk("b1/docs_10.04.2021");
    const std::string d = on_disk("b1/docs_11.04.2021");

    // Day 0 is 8 April, so day n writes the copy dated 8 + n. The first two runs fit within the
    // keep count: the ledger grows to {a, b} and made1 to 2.
    run_day(runner, 0);
    EXPECT_EQ(runner.table().item(1).made1, 1);
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{a}));
    run_day(runner, 1);
    EXPECT_EQ(runner.table().item(1).made1, 2);
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{a, b}));
    // A third copy is one more than is kept, so a leaves the ledger and the disk and made1 stays
    // at 2. The fourth run does the same to b.
    run_day(runner, 2);
    EXPECT_EQ(runner.table().item(1).made1, 2);
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{b, c}));
    EXPECT_FALSE(fs::exists(a)) << "the old copy goes with its subfolder";
    run_day(runner, 3);
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{c, d}));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(c));
    EXPECT_TRUE(fs::exists(d));

    // Read back from the settings file, not from the runner, to show that count and date were
    // saved: four runs from 8 April leave the next one on the 12th.
    const taskstore::task_item saved = saved_settings().item(1);
    EXPECT_EQ(saved.made1, 2);
    EXPECT_EQ(saved.run_date, "12.04.2021");
    // A new ledger is written under this name and then renamed over the old one, so anything left
    // here would mean a rewrite that did not finish.
    EXPECT_FALSE(fs::exists(folder / taskstore::new_ledger_file_name));
}

// With arc_on1 set the copy is a single .7z file instead of a folder, and rotation has to delete
// that as well. Keeping 1, the second run pushes out the first archive.
TEST_F(item_run_test, rotation_deletes_an_old_archive_file) {
    taskstore::task_item& item = add_daily_item(1);
    item.arc_on1 = 1;
    item.arc_cmd1 = "7zz a";
    engine runner = loaded_engine();

    run_day(runner, 0);
    run_day(runner, 1);
    EXPECT_FALSE(fs::exists(on_disk("b1/docs_08.04.2021.7z")));
    EXPECT_TRUE(fs::exists(on_disk("b1/docs_09.04.2021.7z")));
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_09.04.2021.7z")}));
}

// Both destinations with the same settings lose the copies made on the same day, as pairs.
TEST_F(item_run_test, two_destinations_with_the_same_settings_rotate_as_pairs) {
    add_daily_item(2, true);
    engine runner = loaded_engine();
    for (int day = 0; day < 3; ++day) {
        run_day(runner, day);
    }
    // Three days make six copies and each destination keeps 2, so four records stay. They stand in
    // the order made, destination 1 before destination 2 within a day.
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{
                                  on_disk("b1/docs_09.04.2021"), on_disk("b2/docs_09.04.2021"),
                                  on_disk("b1/docs_10.04.2021"), on_disk("b2/docs_10.04.2021")}));
    EXPECT_FALSE(fs::exists(on_disk("b1/docs_08.04.2021")));
    EXPECT_FALSE(fs::exists(on_disk("b2/docs_08.04.2021")));
    EXPECT_EQ(runner.table().item(1).made1, 2);
    EXPECT_EQ(runner.table().item(1).made2, 2);
}

// Different keep counts make the destinations rotate apart. After the copies of 8 to 11 April,
// destination 1 (keep 1) has only the 11th, while destination 2 (keep 3) has lost only the 8th.
TEST_F(item_run_test, each_destination_keeps_what_its_own_settings_say) {
    taskstore::task_item& item = add_daily_item(1, true);
    item.keep2 = 3;
    engine runner = loaded_engine();
    for (int day = 0; day < 4; ++day) {
        run_day(runner, day);
    }
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{
                                  on_disk("b2/docs_09.04.2021"), on_disk("b2/docs_10.04.2021"),
                                  on_disk("b1/docs_11.04.2021"), on_disk("b2/docs_11.04.2021")}));
    EXPECT_FALSE(fs::exists(on_disk("b1/docs_10.04.2021")));
    EXPECT_FALSE(fs::exists(on_disk("b2/docs_08.04.2021")));
    EXPECT_EQ(runner.table().item(1).made1, 1);
    EXPECT_EQ(runner.table().item(1).made2, 3);
}

TEST_F(item_run_test, a_destination_that_keeps_all_never_loses_a_copy) {
    taskstore::task_item& item = add_daily_item(2, true);
    // A keep count of 1 would delete two of the three copies; keep_all2 overrides it. Copies made
    // there are not entered in the ledger, so rotation has no record of them to act on.
    item.keep2 = 1;
    item.keep_all2 = 1;
    engine runner = loaded_engine();
    for (int day = 0; day < 3; ++day) {
        run_day(runner, day);
    }
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_09.04.2021"),
                                                        on_disk("b1/docs_10.04.2021")}));
    for (const char* copy : {"b2/docs_08.04.2021", "b2/docs_09.04.2021", "b2/docs_10.04.2021"}) {
        EXPECT_TRUE(fs::exists(on_disk(copy))) << copy;
    }
    // Brought down to its keep count before each run, then counted: keep + 1 at most.
    EXPECT_EQ(runner.table().item(1).made2, 2);
}

TEST_F(item_run_test, keep_all_at_destination_1_records_nothing) {
    taskstore::task_item& item = add_daily_item(2);
    item.keep_all1 = 1;
    engine runner = loaded_engine();
    for (int day = 0; day < 4; ++day) {
        run_day(runner, day);
    }
    EXPECT_FALSE(fs::exists(folder / taskstore::ledger_file_name));
    // Traced with keep 2: the first three runs count 1, 2, 3; before the fourth the count is
    // brought down to 2, and the new copy makes it 3 again.
    EXPECT_EQ(runner.table().item(1).made1, 3);
    EXPECT_TRUE(fs::exists(on_disk("b1/docs_08.04.2021")));
}

class failed_job_test : public engine_fixture, public testing::WithParamInterface<job_state> {};

// The keep count of 3 is already full when the failures begin, so a failed run credited by mistake
// would push out the oldest good copy, and three of them would push out all.
TEST_P(failed_job_test, three_failed_runs_cost_no_good_copy) {
    add_daily_item(3);
    engine runner = loaded_engine();
    for (int day = 0; day < 3; ++day) {
        run_day(runner, day);
    }
    const std::vector<std::string> good = ledger_paths();
    ASSERT_EQ(good.size(), 3U);

    starter.next_state = GetParam();
    for (int day = 3; day < 6; ++day) {
        run_day(runner, day);
    }
    EXPECT_EQ(ledger_paths(), good);
    for (const std::string& copy : good) {
        EXPECT_TRUE(fs::exists(copy)) << copy;
    }
    EXPECT_EQ(runner.table().item(1).made1, 3);
    const taskstore::task_item saved = saved_settings().item(1);
    EXPECT_EQ(saved.made1, 3);
    EXPECT_EQ(saved.run_date, "14.04.2021") << "the run date still moves on";
}

INSTANTIATE_TEST_SUITE_P(kinds, failed_job_test,
                         testing::Values(job_state::failed, job_state::not_started),
                         [](const auto& row) {
                             // GoogleTest wants a unique name for each value, made of letters,
                             // digits and underscores. A third state added to the list would also
                             // be called not_started here, so extend this choice along with it.
                             return row.param == job_state::failed ? "failed" : "not_started";
                         });

TEST_F(item_run_test, a_failed_destination_does_not_hold_back_the_other) {
    add_daily_item(2, true);
    engine runner = loaded_engine();
    starter.next_state = job_state::running;
    runner.tick();
    starter.finish(0, job_state::failed);
    starter.finish(1, job_state::succeeded);
    runner.poll_jobs();

    const taskstore::copy_ledger ledger = taskstore::read_ledger(folder.path()).value();
    // The whole record is compared, as item, destination and path, because the destination number
    // 2 is what shows that the right job was credited.
    EXPECT_EQ(ledger, (taskstore::copy_ledger{{1, 2, on_disk("b2/docs_08.04.2021")}}));
    EXPECT_EQ(runner.table().item(1).made1, 0);
    EXPECT_EQ(runner.table().item(1).made2, 1);
}

// Splits a run into its two halves. The tick alone already saves the next run date, so the item is
// not due again while its copy is being made; count and ledger change only once the job has
// succeeded.
TEST_F(item_run_test, watched_job_is_credited_when_it_ends) {
    add_daily_item(2);
    engine runner = loaded_engine();
    starter.next_state = job_state::running;
    const tick_result result = runner.tick();

    EXPECT_EQ(result.items_run, 1);
    ASSERT_EQ(starter.jobs.size(), 1U);
    EXPECT_TRUE(runner.jobs_pending());
    const jobs::copy_job& pending = starter.jobs.at(0).job;
    EXPECT_EQ(pending.item, 1);
    EXPECT_EQ(pending.destination, 1);
    EXPECT_EQ(pending.origin, jobs::job_origin::monitor);
    EXPECT_EQ(pending.source, on_disk("docs"));
    EXPECT_EQ(pending.destination_folder, on_disk("b1"));
    EXPECT_EQ(pending.copy_path, on_disk("b1/docs_08.04.2021"));
    EXPECT_EQ(saved_settings().item(1).run_date, "09.04.2021");
    EXPECT_EQ(saved_settings().item(1).made1, 0);
    EXPECT_FALSE(fs::exists(folder / taskstore::ledger_file_name));

    // Polling while the job is still running must change nothing and must keep it pending.
    runner.poll_jobs();
    EXPECT_TRUE(runner.jobs_pending());
    starter.finish(0, job_state::succeeded);
    runner.poll_jobs();
    EXPECT_FALSE(runner.jobs_pending());
    EXPECT_EQ(saved_settings().item(1).made1, 1);
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_08.04.2021")}));
}

// The job was started for the old source. After the reread item 1 stands for another folder, so
// crediting it would count a copy of something the item no longer names. The job is still
// collected, not left pending.
TEST_F(item_run_test, job_of_an_item_changed_meanwhile_is_credited_to_nobody) {
    add_daily_item(2);
    engine runner = loaded_engine();
    starter.next_state = job_state::running;
    runner.tick();
    table.item(1).source = on_disk("other");
    save();
    ASSERT_TRUE(runner.reread());

    starter.finish(0, job_state::succeeded);
    runner.poll_jobs();
    EXPECT_FALSE(runner.jobs_pending());
    EXPECT_EQ(runner.table().item(1).made1, 0);
    EXPECT_FALSE(fs::exists(folder / taskstore::ledger_file_name));
}

TEST_F(item_run_test, a_copy_path_another_item_holds_is_not_copied_and_not_counted) {
    add_daily_item(2);
    add_daily_item(2); // the same source name to the same destination on the same day
    engine runner = loaded_engine();
    starter.next_state = job_state::running;
    // Both items are due in this tick, but item 1 already holds the path, so only its job reaches
    // the starter.
    runner.tick();
    ASSERT_EQ(starter.jobs.size(), 1U);
    EXPECT_EQ(starter.jobs[0].job.item, 1);
    starter.finish(0, job_state::succeeded);
    runner.poll_jobs();
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_08.04.2021")}));
    EXPECT_EQ(runner.table().item(1).made1, 1);
    EXPECT_EQ(runner.table().item(2).made1, 0);

    // The next day item 2 still may not take the path item 1 recorded.
    clock.set({2021, 4, 9}, "10:30:00");
    table = runner.table();
    table.item(1).run_date = "10.04.2021";
    table.item(2).run_date = "08.04.2021";
    // Now nothing is being written; the path item 2 would use on 9 April is taken only by item 1's
    // ledger record, and that alone must be enough to refuse it.
    ASSERT_TRUE(taskstore::write_ledger(folder.path(), {{1, 1, on_disk("b1/docs_09.04.2021")}}));
    save();
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 1U);
    EXPECT_TRUE(fs::is_empty(folder / "jobs")) << "the refusal's outcome was not collected";
}

TEST_F(item_run_test, a_copy_that_ends_while_the_task_cannot_be_read_is_credited_later) {
    add_daily_item(2);
    engine runner = loaded_engine();
    starter.next_state = job_state::running;
    runner.tick();
    const std::string settings =
        platform::read_text_file(folder / taskstore::settings_file_name).text;
    // Makes the settings unreadable while the copy runs. The engine must neither drop the finished
    // job nor write its own table over the file, so the job stays pending and the text stays "x".
    ASSERT_TRUE(platform::replace_file_whole(folder / taskstore::settings_file_name, "x"));

    starter.finish(0, job_state::succeeded);
    runner.poll_jobs();
    EXPECT_TRUE(runner.jobs_pending());
    EXPECT_EQ(platform::read_text_file(folder / taskstore::settings_file_name).text, "x");

    ASSERT_TRUE(platform::replace_file_whole(folder / taskstore::settings_file_name, settings));
    runner.poll_jobs();
    EXPECT_FALSE(runner.jobs_pending());
    EXPECT_EQ(saved_settings().item(1).made1, 1);
}

} // namespace
} // namespace telmaris::monitor
