// Late copies told in the journal, once a day for each item and destination, whatever the
// catch-up option says.
#include "platform/file_ops.h"
#include "taskstore/last_copies.h"
#include "taskstore/options_file.h"
#include "tests/monitor/engine_fixture.h"

namespace telmaris::monitor {
namespace {

using taskstore::journal_event;

class overdue_test : public engine_fixture {
protected:
    overdue_test() { starter.journal = &journal; }

    std::vector<taskstore::journal_entry> overdue_lines() const {
        std::vector<taskstore::journal_entry> found;
        for (const taskstore::journal_record& record : taskstore::read_journal(folder.path())) {
            if (record.entry.event == journal_event::copy_overdue) {
                found.push_back(record.entry);
            }
        }
        return found;
    }

    taskstore::run_journal journal{folder.path(), clock};
};

// Items 1 (daily) and 2 (weekly) are copied on 8 April, item 3 on 10 April; at 11 April 09:00
// only item 1 is past its day and its grace day.
TEST_F(overdue_test, a_late_copy_is_told_once_a_day_and_an_item_on_time_never) {
    add_daily_item(2);
    taskstore::task_item& weekly = add_daily_item(2);
    weekly.dest1 = on_disk("b2");
    weekly.frequency = 8;
    taskstore::task_item& later = add_daily_item(2);
    later.dest1 = on_disk("b3");
    later.run_date = "10.04.2021";
    later.run_time = "10:00";
    engine first = loaded_engine();
    run_day(first, 0);
    first.poll_jobs();
    clock.set({2021, 4, 10}, "10:00:00");
    first.tick();
    first.poll_jobs();
    EXPECT_EQ(starter.jobs.size(), 3U);
    EXPECT_TRUE(overdue_lines().empty());

    clock.set({2021, 4, 11}, "09:00:00");
    engine runner(folder.path(), clock, starter, platform::native_profile());
    runner.load();
    runner.tick();
    for (const char* now : {"09:01:00", "10:00:00", "23:59:00"}) {
        clock.set({2021, 4, 11}, now);
        runner.tick();
    }
    std::vector<taskstore::journal_entry> lines = overdue_lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].item, 1);
    EXPECT_EQ(lines[0].destination, 1);
    EXPECT_EQ(runner.overdue_copies().size(), 1U);
    EXPECT_EQ(runner.take_newly_overdue().size(), 1U);
    EXPECT_TRUE(runner.take_newly_overdue().empty());

    clock.set({2021, 4, 12}, "00:00:00");
    runner.tick();
    EXPECT_EQ(overdue_lines().size(), 2U);
    ASSERT_EQ(runner.overdue_copies().size(), 1U);
    EXPECT_EQ(runner.overdue_copies()[0].days, 3);
}

// A copy made at last takes the item out of the late ones at once.
TEST_F(overdue_test, a_new_copy_ends_the_lateness) {
    add_daily_item(2).run_date = "01.04.2021";
    clock.set({2021, 4, 8}, "09:00:00");
    engine runner = loaded_engine();
    runner.tick();
    ASSERT_EQ(runner.overdue_copies().size(), 1U);
    EXPECT_FALSE(runner.overdue_copies()[0].newest.has_value());
    run_day(runner, 0);
    runner.poll_jobs();
    clock.set({2021, 4, 8}, "10:31:00");
    runner.tick();
    EXPECT_TRUE(runner.overdue_copies().empty());
}

// While catch-up copies an item whose last copy is a week old it is not told as late, in the
// window, the notification or the journal; a copy that then fails leaves it late, told then.
TEST_F(overdue_test, an_item_being_copied_is_not_late_until_its_copy_fails) {
    std::filesystem::create_directories(disk / "b1");
    ASSERT_TRUE(
        platform::replace_file_whole(folder / taskstore::options_file_name, "catch_up=1\n"));
    add_daily_item(2).run_date = "01.04.2021";
    engine first = loaded_engine();
    run_day(first, -7);
    first.poll_jobs();
    starter.next_state = jobs::job_state::running;
    clock.set({2021, 4, 8}, "09:00:00");
    engine runner(folder.path(), clock, starter, platform::native_profile());
    runner.load();
    runner.tick();
    ASSERT_EQ(starter.jobs.size(), 2U);
    EXPECT_TRUE(runner.overdue_copies().empty());
    EXPECT_TRUE(runner.take_newly_overdue().empty());
    EXPECT_TRUE(overdue_lines().empty());

    starter.finish(1, jobs::job_state::failed);
    clock.set({2021, 4, 8}, "09:01:00");
    runner.tick();
    EXPECT_EQ(runner.overdue_copies().size(), 1U);
    EXPECT_EQ(runner.take_newly_overdue().size(), 1U);
    EXPECT_EQ(overdue_lines().size(), 1U);
}

} // namespace
} // namespace telmaris::monitor
