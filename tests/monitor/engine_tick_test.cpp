// The tick: which items run, in which mode, and while the task files cannot be read or locked.
#include "platform/file_ops.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "tests/monitor/engine_fixture.h"
#include "tests/support/files.h"

namespace telmaris::monitor {
namespace {

namespace fs = std::filesystem;
using jobs::job_state;

class tick_test : public engine_fixture {};

TEST_F(tick_test, scheduled_mode_runs_only_due_items_and_says_so_once) {
    add_daily_item(2);
    add_daily_item(2).run_time = "10:31";
    add_daily_item(2).run_date = "09.04.2021";
    // Its own destination: two items never share a copy.
    add_daily_item(2).dest1 = on_disk("b2");
    engine runner = loaded_engine();
    const tick_result result = runner.tick();

    EXPECT_EQ(result.items_run, 2);
    EXPECT_FALSE(result.end_program);
    EXPECT_EQ(runner.table().item(1).made1, 1);
    EXPECT_EQ(runner.table().item(2).made1, 0);
    EXPECT_EQ(runner.table().item(3).made1, 0);
    EXPECT_EQ(runner.table().item(4).made1, 1);

    clock.set({2021, 4, 8}, "10:32:00");
    EXPECT_EQ(runner.tick().items_run, 0);
}

// The first item's work takes the tick past the minute's end; the later items are still tested
// against the minute the tick began in.
TEST_F(tick_test, a_tick_that_runs_past_its_minute_still_runs_every_item_due_in_it) {
    add_daily_item(2);
    add_daily_item(2);
    add_daily_item(2).run_time = "10:31";
    engine runner = loaded_engine();
    starter.on_start = [&] { clock.set({2021, 4, 8}, "10:31:02"); };
    const tick_result result = runner.tick();
    EXPECT_EQ(result.items_run, 2);
    EXPECT_EQ(runner.table().item(2).run_date, "09.04.2021");
    EXPECT_EQ(runner.table().item(3).run_date, "08.04.2021");
}

TEST_F(tick_test, run_once_mode_runs_every_item_without_a_test_and_ends) {
    add_daily_item(2).run_date = "garbage";
    taskstore::task_item& second = add_daily_item(2);
    second.run_time = "";
    second.dest1 = on_disk("b2");
    table.mode = 1;
    engine runner = loaded_engine();
    const tick_result result = runner.tick();
    EXPECT_EQ(result.items_run, 2);
    EXPECT_TRUE(result.end_program);
    EXPECT_EQ(starter.jobs.size(), 2U);
}

TEST_F(tick_test, other_modes_never_run_an_item) {
    add_daily_item(2);
    table.mode = 3;
    engine runner = loaded_engine();
    EXPECT_EQ(runner.tick().items_run, 0);
    EXPECT_TRUE(starter.jobs.empty());
}

TEST_F(tick_test, failed_reread_keeps_the_running_task) {
    add_daily_item(2);
    engine runner = loaded_engine();
    const taskstore::task_table before = runner.table();
    table.item(1).source = on_disk("other");
    ASSERT_TRUE(
        platform::replace_file_whole(folder / taskstore::task_file_name, task_file_text(table)));
    fs::remove(folder / taskstore::arc_file_name);

    EXPECT_FALSE(runner.reread());
    EXPECT_EQ(runner.table(), before);
}

TEST_F(tick_test, reread_overwrites_items_in_place) {
    add_daily_item(2);
    engine runner = loaded_engine();
    table.item(1).source = on_disk("other");
    add_daily_item(2);
    save();
    ASSERT_TRUE(runner.reread());
    EXPECT_EQ(runner.table().kolvo, 2);
    EXPECT_EQ(runner.table().item(1).source, on_disk("other"));
}

// A table loaded only in part is never run or written back: the item whose date did not read
// would lose its schedule. Once the files read whole again, the runner goes on.
TEST_F(tick_test, after_a_load_that_failed_nothing_runs_until_the_files_read_whole) {
    add_daily_item(2);
    add_daily_item(2).run_date = "8.4.2021";
    save();
    const std::string settings_before =
        platform::read_text_file(folder / taskstore::settings_file_name).text;
    engine runner(folder.path(), clock, starter, platform::native_profile());
    EXPECT_THROW(runner.load(), taskstore::malformed_line);

    EXPECT_EQ(runner.tick().items_run, 0);
    EXPECT_TRUE(starter.jobs.empty());
    EXPECT_EQ(platform::read_text_file(folder / taskstore::settings_file_name).text,
              settings_before);

    table.item(2).run_date = "08.04.2021";
    save();
    EXPECT_EQ(runner.tick().items_run, 2);
}

TEST_F(tick_test, a_run_once_task_that_cannot_be_read_does_not_end_the_program) {
    add_daily_item(2).run_date = "8.4.2021";
    table.mode = 1;
    save();
    ASSERT_TRUE(platform::replace_file_whole(folder / taskstore::arc_file_name, ""));
    engine runner(folder.path(), clock, starter, platform::native_profile());
    EXPECT_THROW(runner.load(), taskstore::ended_early);
    const tick_result result = runner.tick();
    EXPECT_FALSE(result.end_program);
    EXPECT_EQ(result.items_run, 0);
}

// Where no lock file can be made there is nobody to coordinate with: the copies are made.
TEST_F(tick_test, without_a_lock_file_to_be_had_the_task_still_runs) {
    add_daily_item(2);
    table.mode = 1;
    fs::create_directory(folder / taskstore::lock_file_name);
    engine runner = loaded_engine();
    const tick_result result = runner.tick();
    EXPECT_TRUE(result.end_program);
    EXPECT_EQ(result.items_run, 1);
    EXPECT_EQ(saved_settings().item(1).made1, 1);
}

} // namespace
} // namespace telmaris::monitor
