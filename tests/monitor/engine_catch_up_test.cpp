// Missed items caught up once at start, at a re-read and after a clock jump; absent destinations
// waited for; all of it only with catch_up=1 in options.ini.
#include "platform/file_ops.h"
#include "taskstore/last_copies.h"
#include "taskstore/options_file.h"
#include "taskstore/task_file_names.h"
#include "tests/monitor/engine_fixture.h"

#include <algorithm>

namespace telmaris::monitor {
namespace {

namespace fs = std::filesystem;
using taskstore::journal_event;

// Gives each test an engine's folder with both destination folders present, so a test about an
// absent drive removes one itself. Engine and fake starter share the fixture's clock and folder;
// the tests move the clock by hand, tick, and then look at started jobs, saved settings and the
// journal.
class catch_up_test : public engine_fixture {
protected:
    catch_up_test() {
        fs::create_directories(disk / "b1");
        fs::create_directories(disk / "b2");
        // The starter only borrows the journal. Members are built before this body runs, so the
        // pointer is already good here although the member is declared at the end of the class.
        starter.journal = &journal;
    }

    // Replaces the whole file, so options set by an earlier call are gone. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void set_option(const char* text) {
        ASSERT_TRUE(platform::replace_file_whole(folder / taskstore::options_file_name, text));
    }

    // The raw text, for tests that demand that not one byte changed; saved_settings compares by
    // field instead.
    std::string settings_text() const {
        return platform::read_text_file(folder / taskstore::settings_file_name).text;
    }

    // Reads the journal from the disk at each call, so it also sees what the engine and the
    // starter wrote since the last one. Entries keep the journal's order.
    std::vector<taskstore::journal_entry> journaled(journal_event event) const {
        std::vector<taskstore::journal_entry> found;
        for (const taskstore::journal_record& record : taskstore::read_journal(folder.path())) {
            if (record.entry.event == event) {
                found.push_back(record.entry);
            }
        }
        return found;
    }

    // Bound to the fixture's clock, so a test that writes an entry by hand sets the clock to the
    // entry's time first.
    taskstore::run_journal journal{folder.path(), clock};
};

// One item, the moment Monitor starts, and what must follow. A weekly item of 05.04.2021 seen on
// 12.04.2021 runs once and moves to 19.04.2021; a monthly one of 15.12.2020 runs once, not four
// times, and moves to 15.04.2021. An item left alone keeps its date, as the one due at 09:20 does
// at 09:00, being close enough to wait for its own minute.
struct missed_case {
    const char* name;
    std::int16_t frequency;
    const char* run_date;
    const char* run_time;
    taskstore::calendar_date today;
    const char* now;
    bool runs;
    const char* run_date_after; ///< the run date once the tick is done
};

// 12.04.2021 is a Monday.
const missed_case missed_cases[] = {
    {"daily, one day", 1, "11.04.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "13.04.2021"},
    {"daily, many days", 1, "01.03.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "13.04.2021"},
    {"every 2 days", 2, "09.04.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "14.04.2021"},
    {"every 3 days", 3, "11.04.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "15.04.2021"},
    {"every 4 days", 4, "02.04.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "16.04.2021"},
    {"every 5 days", 5, "11.04.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "17.04.2021"},
    {"weekdays, on a Friday",
     6,
     "12.04.2021",
     "10:30",
     {2021, 4, 16},
     "12:00:00",
     true,
     "19.04.2021"},
    {"but Sunday, on a Saturday",
     7,
     "01.04.2021",
     "10:30",
     {2021, 4, 17},
     "12:00:00",
     true,
     "19.04.2021"},
    {"weekly", 8, "05.04.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "19.04.2021"},
    {"monthly, one day", 9, "11.04.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "11.05.2021"},
    {"monthly, for months",
     9,
     "15.12.2020",
     "10:30",
     {2021, 4, 12},
     "09:00:00",
     true,
     "15.04.2021"},
    {"monthly, its day today, passed",
     9,
     "12.01.2021",
     "08:00",
     {2021, 4, 12},
     "09:00:00",
     true,
     "12.05.2021"},
    {"once", 0, "01.04.2021", "10:30", {2021, 4, 12}, "09:00:00", true, "01.04.2021"},
    {"due later today", 1, "12.04.2021", "10:30", {2021, 4, 12}, "09:00:00", false, "12.04.2021"},
    {"its minute passed today",
     1,
     "12.04.2021",
     "08:30",
     {2021, 4, 12},
     "09:00:00",
     true,
     "13.04.2021"},
    {"due tomorrow", 1, "13.04.2021", "08:30", {2021, 4, 12}, "09:00:00", false, "13.04.2021"},
    {"a one-digit hour", 1, "01.04.2021", "9:05", {2021, 4, 12}, "10:00:00", false, "01.04.2021"},
    {"due again within half an hour",
     1,
     "01.04.2021",
     "09:20",
     {2021, 4, 12},
     "09:00:00",
     false,
     "01.04.2021"},
};

// The second engine starts on the same folder and at the same minute, so only what the first one
// left on the disk can stop a second run. The row "once" needs this most: its date stays
// 01.04.2021 after the run, so the date alone cannot tell that it ran.
TEST_F(catch_up_test, a_missed_item_runs_once_at_start_and_not_again_after_a_restart) {
    for (const missed_case& row : missed_cases) {
        SCOPED_TRACE(row.name);
        // Each row its own history: no copy of an earlier row's counts as this one's.
        fs::remove(folder / taskstore::journal_file_name);
        fs::remove(folder / taskstore::ledger_file_name);
        table = {};
        table.mode = 2;
        taskstore::task_item& item = add_daily_item(2);
        item.frequency = row.frequency;
        item.run_date = row.run_date;
        item.run_time = row.run_time;
        set_option("catch_up=1\n");
        clock.set(row.today, row.now);
        // The starter's list grows over all rows, so each row counts from here.
        const std::size_t before = starter.jobs.size();
        {
            // The inner block ends this engine before the next one is made, as a real restart
            // would.
            engine runner = loaded_engine();
            runner.tick();
            EXPECT_EQ(starter.jobs.size() - before, row.runs ? 1U : 0U);
            EXPECT_EQ(saved_settings().item(1).run_date, row.run_date_after);
        }
        engine again(folder.path(), clock, starter, platform::native_profile());
        again.load();
        again.tick();
        EXPECT_EQ(starter.jobs.size() - before, row.runs ? 1U : 0U) << "after a restart";
        EXPECT_EQ(saved_settings().item(1).run_date, row.run_date_after);
    }
}

TEST_F(catch_up_test, a_caught_up_item_is_journaled_as_such) {
    add_daily_item(2).run_date = "01.04.2021";
    set_option("catch_up=1\n");
    clock.set({2021, 4, 12}, "09:00:00");
    engine runner = loaded_engine();
    runner.tick();
    const std::vector<taskstore::journal_entry> started = journaled(journal_event::item_started);
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started[0].detail, "catch-up");
}

// A copy started by hand after the due minute Monitor was not there for, and stopped by the
// user, answered that minute: a Monitor started later does not catch it up as missed.
TEST_F(catch_up_test, a_copy_the_user_stopped_is_not_caught_up) {
    // The date is set a day early so that the first engine makes a copy of its own on the 7th. The
    // item then stands at 08.04.2021, the minute under test.
    add_daily_item(2).run_date = "07.04.2021";
    set_option("catch_up=1\n");
    {
        engine first = loaded_engine();
        run_day(first, -1);
        first.poll_jobs();
    }
    ASSERT_EQ(starter.jobs.size(), 1U);
    clock.set({2021, 4, 8}, "10:31:00");
    // Written at 10:31, one minute after the item's 10:30, so it answers that minute. It names the
    // item, the destination and a copy path like a real runner's entry.
    journal.write({journal_event::job_stopped, 1, 1, on_disk("docs"), copy_path_of(0),
                   "stopped on request after 60 s"});

    clock.set({2021, 4, 8}, "12:00:00");
    engine again(folder.path(), clock, starter, platform::native_profile());
    again.load();
    again.tick();
    EXPECT_EQ(starter.jobs.size(), 1U);
    // The item stays on the day the stopped copy answered: the start neither runs it nor moves its
    // date.
    EXPECT_EQ(saved_settings().item(1).run_date, "08.04.2021");
}

// Off, or no options.ini at all: the task's own rule, to the byte. A monthly item missed for
// months runs at its minute and moves on one month only.
TEST_F(catch_up_test, without_the_option_settings_are_what_the_task_rule_makes_them) {
    // An empty file, a 0 and a word are all taken as off; in these tests only catch_up=1 turns the
    // option on.
    for (const char* options : {"", "catch_up=0\n", "catch_up=yes\n"}) {
        SCOPED_TRACE(options);
        table = {};
        table.mode = 2;
        add_daily_item(2).run_date = "01.04.2021";
        taskstore::task_item& monthly = add_daily_item(2);
        // A folder of its own, so that the two items due at the same minute do not share a
        // destination.
        monthly.dest1 = on_disk("b2");
        monthly.frequency = 9;
        monthly.run_date = "15.12.2020";
        set_option(options);
        save();
        // Taken before the engine is made, so the comparison below covers the load as well as the
        // tick.
        const std::string saved = settings_text();
        clock.set({2021, 4, 12}, "09:00:00");
        engine runner = loaded_engine();
        runner.tick();
        EXPECT_TRUE(starter.jobs.empty());
        EXPECT_EQ(settings_text(), saved);

        clock.set({2021, 4, 12}, "10:30:00");
        runner.tick();
        EXPECT_EQ(starter.jobs.size(), 2U);
        EXPECT_EQ(saved_settings().item(1).run_date, "13.04.2021");
        // One month on from 15.12.2020, and so still in the past, while the daily item moves
        // beyond today.
        EXPECT_EQ(saved_settings().item(2).run_date, "15.01.2021");
        // The counts above are absolute, so the next option text has to start from an empty list.
        starter.jobs.clear();
    }
}

// Without the option the date would go one month on, to 12.02.2021, and be found missed again at
// the next look. With it, the months passed by are skipped: 12.01.2021 goes straight to
// 12.05.2021.
TEST_F(catch_up_test, with_the_option_a_monthly_item_due_at_its_minute_moves_past_today) {
    taskstore::task_item& monthly = add_daily_item(2);
    monthly.frequency = 9;
    monthly.run_date = "12.01.2021";
    set_option("catch_up=1\n");
    clock.set({2021, 4, 12}, "10:30:00");
    engine runner = loaded_engine();
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 1U);
    EXPECT_EQ(saved_settings().item(1).run_date, "12.05.2021");
}

// Asleep over the item's minute: the first tick after the wake catches it up, once.
TEST_F(catch_up_test, a_clock_jump_while_resident_catches_up_once) {
    add_daily_item(2).run_date = "12.04.2021";
    set_option("catch_up=1\n");
    clock.set({2021, 4, 12}, "09:00:00");
    engine runner = loaded_engine();
    runner.tick();
    // One minute on is no jump, and the item is still due later that day, so nothing may start.
    clock.set({2021, 4, 12}, "09:01:00");
    runner.tick();
    EXPECT_TRUE(starter.jobs.empty());

    // The jump passes 10:30 of the 12th. The copy made at 08:00 also stands for the 13th, whose
    // own minute is still ahead, so the date goes to the 14th and the day does not get two copies.
    clock.set({2021, 4, 13}, "08:00:00");
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 1U);
    EXPECT_EQ(runner.table().item(1).run_date, "14.04.2021");
    clock.set({2021, 4, 13}, "08:01:00");
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 1U);
}

// The clock stays at 09:00 for both ticks, so the start can come only from the reread and not from
// a passing minute.
TEST_F(catch_up_test, a_reread_turning_the_option_on_catches_up) {
    add_daily_item(2).run_date = "01.04.2021";
    clock.set({2021, 4, 12}, "09:00:00");
    engine runner = loaded_engine();
    runner.tick();
    EXPECT_TRUE(starter.jobs.empty());
    set_option("catch_up=1\n");
    ASSERT_TRUE(runner.reread());
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 1U);
}

// Config saves options.ini alone when only the option changed: the next tick reads it.
TEST_F(catch_up_test, the_option_saved_alone_is_read_at_the_next_tick) {
    add_daily_item(2).run_date = "01.04.2021";
    clock.set({2021, 4, 12}, "09:00:00");
    engine runner = loaded_engine();
    runner.tick();
    EXPECT_TRUE(starter.jobs.empty());
    set_option("catch_up=1\n");
    clock.set({2021, 4, 12}, "09:01:00");
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 1U);
}

// A drive plugged in three minutes later gets its copy then; the journal says once that it waits.
TEST_F(catch_up_test, an_absent_destination_is_waited_for_and_copied_when_it_appears) {
    // This item has two destinations. With b1 gone, the copy to b2 is made at once and the run
    // date moves on, while destination 1 is kept as a wait of its own.
    add_daily_item(2, true).run_date = "01.04.2021";
    fs::remove_all(disk / "b1");
    set_option("catch_up=1\n");
    clock.set({2021, 4, 12}, "09:00:00");
    engine runner = loaded_engine();
    runner.tick();
    ASSERT_EQ(starter.jobs.size(), 1U);
    EXPECT_EQ(starter.jobs[0].job.destination, 2);
    EXPECT_EQ(saved_settings().item(1).run_date, "13.04.2021");
    // Further looks at the absent folder start nothing, and the single journal entry checked at
    // the end shows that they are not told either.
    for (const char* now : {"09:01:00", "09:02:00"}) {
        clock.set({2021, 4, 12}, now);
        runner.tick();
    }
    EXPECT_EQ(starter.jobs.size(), 1U);
    const std::vector<destination_wait> waiting = runner.waiting_destinations();
    ASSERT_EQ(waiting.size(), 1U);
    EXPECT_EQ(std::tuple(waiting[0].item, waiting[0].destination, waiting[0].folder),
              std::tuple(1, 1, on_disk("b1")));
    EXPECT_EQ(waiting[0].since.today, (taskstore::calendar_date{2021, 4, 12}));
    EXPECT_EQ(waiting[0].since.hhmm, "09:00") << "since the wait began, not the last look";
    // Nobody tells the engine that the folder is back; the next tick has to find it by itself.
    fs::create_directories(disk / "b1");
    clock.set({2021, 4, 12}, "09:03:00");
    runner.tick();
    ASSERT_EQ(starter.jobs.size(), 2U);
    EXPECT_EQ(starter.jobs[1].job.destination, 1);
    EXPECT_TRUE(runner.waiting_destinations().empty());
    clock.set({2021, 4, 12}, "09:04:00");
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 2U);

    const std::vector<taskstore::journal_entry> waits =
        journaled(journal_event::destination_waiting);
    ASSERT_EQ(waits.size(), 1U);
    EXPECT_EQ(waits[0].destination, 1);
    // The late copy counts for destination 1 like one made on time.
    EXPECT_EQ(saved_settings().item(1).made1, 1);
}

// Whether a remote answers shows only when a job tries it, so waiting here means one job a minute,
// where an absent folder starts none. The starts are at 10:30, 10:31, 10:32 and 10:33, and the
// last one succeeds.
TEST_F(catch_up_test, an_unreachable_remote_is_tried_each_minute_and_its_failure_told_once) {
    add_daily_item(2).dest1 = "rclone:nas:backups";
    set_option("catch_up=1\n");
    clock.set({2021, 4, 8}, "10:30:00");
    // State and reason stay set for the jobs started after this, until the test changes them. It
    // is the reason, remote_unreachable, that turns the failure into a wait.
    starter.next_state = jobs::job_state::failed;
    starter.failure = jobs::failure_reason{
        jobs::reason_kind::remote_unreachable, {{"remote", "nas:backups"}}, "no answer"};
    engine runner = loaded_engine();
    runner.tick();
    ASSERT_EQ(starter.jobs.size(), 1U);
    // Taking the ended copies empties the list, so the later check sees only what the repeated
    // tries added.
    EXPECT_EQ(runner.take_ended_copies().size(), 1U);
    for (const char* now : {"10:31:00", "10:32:00"}) {
        clock.set({2021, 4, 8}, now);
        runner.tick();
    }
    EXPECT_EQ(starter.jobs.size(), 3U) << "tried again each minute";
    // Collects the last try's end before the waits are read, as no further tick follows to do it.
    runner.poll_jobs();
    const std::vector<destination_wait> waiting = runner.waiting_destinations();
    ASSERT_EQ(waiting.size(), 1U);
    EXPECT_EQ(std::tuple(waiting[0].item, waiting[0].destination, waiting[0].folder,
                         waiting[0].since.hhmm),
              std::tuple(1, 1, std::string("rclone:nas:backups"), std::string("10:30")));
    EXPECT_TRUE(runner.take_ended_copies().empty()) << "the same failure told again";
    EXPECT_EQ(journaled(journal_event::destination_waiting).size(), 1U);
    EXPECT_EQ(journaled(journal_event::job_failed).size(), 1U)
        << "the same failure journaled again";
    // The first success ends the wait: the copy is counted, the list of waits is empty, and the
    // minute after starts no job.
    starter.next_state = jobs::job_state::succeeded;
    clock.set({2021, 4, 8}, "10:33:00");
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 4U);
    EXPECT_EQ(saved_settings().item(1).made1, 1);
    EXPECT_TRUE(runner.waiting_destinations().empty());
    clock.set({2021, 4, 8}, "10:34:00");
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 4U) << "a copy made is not tried again";
}

// The last try of a wait finds the remote still unreachable: its runner leaves that out, so the
// wait's end is journaled by Monitor, once.
TEST_F(catch_up_test, a_wait_for_an_unreachable_remote_that_runs_out_is_told_once_when_it_ends) {
    add_daily_item(2).dest1 = "rclone:nas:backups";
    set_option("catch_up=1\n");
    clock.set({2021, 4, 8}, "10:30:00");
    starter.next_state = jobs::job_state::failed;
    starter.failure = jobs::failure_reason{
        jobs::reason_kind::remote_unreachable, {{"remote", "nas:backups"}}, "no answer"};
    engine runner = loaded_engine();
    runner.tick();
    for (const char* now : {"10:31:00", "10:32:00"}) {
        clock.set({2021, 4, 8}, now);
        runner.tick();
    }
    ASSERT_EQ(journaled(journal_event::job_failed).size(), 1U);
    // A day on, as the item is due again, the wait is over: its last try is the day's copy.
    clock.set({2021, 4, 9}, "10:30:00");
    runner.tick();
    ASSERT_EQ(starter.jobs.size(), 4U);
    // The job carries the word that its failure was told before; this is what its runner goes by
    // when it leaves the entry out.
    EXPECT_TRUE(starter.jobs[3].job.unreachable_told);
    EXPECT_EQ(journaled(journal_event::job_failed).size(), 2U);
}

// Past the item's period the copy is tried all the same, and fails as it would without the
// option; without it, it is tried at once.
TEST_F(catch_up_test, an_absent_destination_is_tried_once_its_wait_is_over_or_without_the_option) {
    add_daily_item(2);
    fs::remove_all(disk / "b1");
    set_option("catch_up=1\n");
    clock.set({2021, 4, 8}, "10:30:00");
    engine runner = loaded_engine();
    runner.tick();
    EXPECT_TRUE(starter.jobs.empty());
    // One minute short of a full day, the wait still holds and no job is started.
    clock.set({2021, 4, 9}, "10:29:00");
    runner.tick();
    EXPECT_TRUE(starter.jobs.empty());
    // The day's wait is over as the item is due again: the copy missed is tried, and the new one
    // waits in its turn.
    clock.set({2021, 4, 9}, "10:30:00");
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 1U);
    // The first entry belongs to the copy of the 8th, the second to that of the 9th, whose wait
    // begins as the first one ends.
    EXPECT_EQ(journaled(journal_event::destination_waiting).size(), 2U);

    // With the option off, the copy of the 10th is tried at its minute although b1 is still gone,
    // and no third wait is journaled.
    set_option("catch_up=0\n");
    ASSERT_TRUE(runner.reread());
    clock.set({2021, 4, 10}, "10:30:00");
    runner.tick();
    EXPECT_EQ(starter.jobs.size(), 2U);
    EXPECT_EQ(journaled(journal_event::destination_waiting).size(), 2U);
}

// In this mode the program ends after the tick, so there would be no later tick to make a waiting
// copy. The destination is therefore tried at once, even with the option on.
TEST_F(catch_up_test, a_run_once_task_never_waits_for_a_destination) {
    add_daily_item(2);
    fs::remove_all(disk / "b1");
    table.mode = 1;
    set_option("catch_up=1\n");
    engine runner = loaded_engine();
    EXPECT_TRUE(runner.tick().end_program);
    EXPECT_EQ(starter.jobs.size(), 1U);
    EXPECT_TRUE(journaled(journal_event::destination_waiting).empty());
}

// The end of the copy varies as well as the way it was started, because a failed or refused copy
// has to use up the single run just as a kept one does.
struct once_case {
    const char* name;
    bool catch_up;
    jobs::job_state ended;
    taskstore::calendar_date first_tick;
    const char* first_time;
};

// "один раз" at 08.04.2021 10:30, run at its minute or caught up later, its copy kept or failed.
const once_case once_cases[] = {
    {"at its minute, kept", false, jobs::job_state::succeeded, {2021, 4, 8}, "10:30:00"},
    {"at its minute, failed", false, jobs::job_state::failed, {2021, 4, 8}, "10:30:00"},
    {"caught up, kept", true, jobs::job_state::succeeded, {2021, 4, 9}, "09:00:00"},
    {"caught up, refused", true, jobs::job_state::not_started, {2021, 4, 9}, "09:00:00"},
};

TEST_F(catch_up_test, an_item_run_once_runs_once_until_its_date_is_moved) {
    for (const once_case& row : once_cases) {
        SCOPED_TRACE(row.name);
        // The same item and date come back in each row, so an earlier row's entries would pass for
        // this row's run.
        fs::remove(folder / taskstore::journal_file_name);
        starter.jobs.clear();
        starter.next_state = row.ended;
        table = {};
        table.mode = 2;
        add_daily_item(2).frequency = 0;
        set_option(row.catch_up ? "catch_up=1\n" : "");
        clock.set(row.first_tick, row.first_time);
        engine runner = loaded_engine();
        runner.tick();
        ASSERT_EQ(starter.jobs.size(), 1U);
        // Ticks at the item's own minute on the 10th, 11th and 12th, where a daily item would
        // start again.
        for (int day = 1; day <= 3; ++day) {
            clock.set(taskstore::add_days({2021, 4, 9}, day), "10:30:00");
            runner.tick();
        }
        // A new engine has nothing in memory, so it has to learn from the disk that the item has
        // had its run.
        engine again(folder.path(), clock, starter, platform::native_profile());
        again.load();
        again.tick();
        EXPECT_EQ(starter.jobs.size(), 1U) << "ran again";
        // The date in the table cannot show that the item is done, so once_done has to be passed
        // along, or the item would still be offered as the next to run.
        EXPECT_FALSE(next_due_item(again.table(), minute_now(clock), again.once_done()))
            << "the window tells of a next run";

        // Moved in Config to a later day, it is due again then.
        table.item(1).run_date = "14.04.2021";
        save();
        // The saved date takes effect only once the table is read again; the new day is what makes
        // the item due a second time.
        ASSERT_TRUE(again.reread());
        clock.set({2021, 4, 14}, "10:30:00");
        again.tick();
        EXPECT_EQ(starter.jobs.size(), 2U);
    }
}

// A running job's description is any file in jobs/: its destination number may be none of ours.
TEST_F(catch_up_test, a_running_job_naming_no_destination_of_ours_stops_no_run_once_item) {
    add_daily_item(2).frequency = 0;
    engine runner = loaded_engine();
    jobs::copy_job planted;
    planted.id = "0123456789abcdef";
    planted.source = table.item(1).source;
    planted.destination = 7;
    planted.destination_folder = on_disk("b1");
    planted.copy_path = on_disk("b1/other");
    fs::create_directories(jobs::jobs_folder_of(folder.path()));
    // The returned hold has to live until the end of the test; it is kept in a variable so that
    // the planted job still counts as running during the tick.
    const auto held = jobs::hold_description(jobs::jobs_folder_of(folder.path()), planted);
    ASSERT_TRUE(held);
    EXPECT_NO_THROW(runner.tick());
    EXPECT_EQ(starter.jobs.size(), 1U);
}

// An item whose date cannot move ("один раз") and that has not run, its destination absent: a
// look for missed items at every tick would start it again each minute.
TEST_F(catch_up_test, missed_items_are_looked_for_after_a_read_not_at_every_tick) {
    // Four ticks, one start: the item is taken up at the first tick and from then on stands only
    // as a wait for b1, journaled once.
    add_daily_item(2).frequency = 0;
    fs::remove_all(disk / "b1");
    set_option("catch_up=1\n");
    clock.set({2021, 4, 12}, "09:00:00");
    engine runner = loaded_engine();
    runner.tick();
    for (const char* now : {"09:01:00", "09:02:00", "09:03:00"}) {
        clock.set({2021, 4, 12}, now);
        runner.tick();
    }
    EXPECT_EQ(journaled(journal_event::item_started).size(), 1U);
    EXPECT_EQ(journaled(journal_event::destination_waiting).size(), 1U);
    EXPECT_TRUE(starter.jobs.empty());
}

// Run a year ahead, then set back: the date it was left is brought back so that what was missed
// since the last real copy is made or told late; a first date chosen ahead stands.
TEST_F(catch_up_test, a_clock_set_back_brings_back_a_run_date_left_a_year_ahead) {
    for (const bool catching_up : {true, false}) {
        SCOPED_TRACE(catching_up ? "catch-up on" : "catch-up off");
        fs::remove(folder / taskstore::journal_file_name);
        starter.jobs.clear();
        table = {};
        table.mode = 2;
        add_daily_item(2).run_date = "05.04.2021";
        // This date lies ahead of even the year-ahead clock, so the item never falls due here and
        // has to keep its date through both changes of the clock.
        add_daily_item(2).run_date = "01.06.2022";
        table.item(2).dest1 = on_disk("b2");
        set_option(catching_up ? "catch_up=1\n" : "");
        // A clock of its own dates this entry to 04.04.2021, so the journal holds one real copy
        // older than the item's run date, without moving the fixture's clock.
        test::fake_clock then{{2021, 4, 4}, "10:30:00"};
        taskstore::run_journal(folder.path(), then)
            .write({journal_event::job_succeeded, 1, 1, table.item(1).source,
                    on_disk("b1/docs_04.04.2021"), "1 s"});

        // The item runs in 2022 and its date goes to 09.04.2022. After the clock is set back, that
        // date alone would keep the item silent for a year.
        clock.set({2022, 4, 8}, "10:30:00");
        engine runner = loaded_engine();
        runner.tick();
        ASSERT_EQ(starter.jobs.size(), 1U);
        ASSERT_EQ(saved_settings().item(1).run_date, "09.04.2022");

        clock.set({2021, 4, 8}, "12:00:00");
        runner.tick();
        // Both ways start from the day after the copy of 04.04.2021. With the option, the missed
        // copy is made at once and the date goes past today to 09.04.2021; without it, the date
        // returns to 05.04.2021 and the copy is reported as overdue.
        if (catching_up) {
            EXPECT_EQ(starter.jobs.size(), 2U) << "the missed copy is not made";
            EXPECT_EQ(saved_settings().item(1).run_date, "09.04.2021");
        } else {
            EXPECT_EQ(saved_settings().item(1).run_date, "05.04.2021");
            ASSERT_EQ(runner.overdue_copies().size(), 1U) << "a copy from the future hid it";
            // The newest copy has to be the one of 2021: the copy dated April 2022 lies in the
            // future of the clock as it is now and does not count.
            EXPECT_EQ(runner.overdue_copies()[0].newest, "2021-04-04 10:30:00");
        }
        EXPECT_EQ(saved_settings().item(2).run_date, "01.06.2022");
    }
}

TEST_F(catch_up_test, a_damaged_option_line_is_journaled_at_each_read) {
    add_daily_item(2);
    // The second line has no equals sign and is passed over by itself; the good line before it
    // stays in force.
    set_option("catch_up=1\nno equals sign\n");
    engine runner = loaded_engine();
    EXPECT_TRUE(runner.catches_up());
    EXPECT_EQ(journaled(journal_event::option_line_ignored).size(), 1U);
    ASSERT_TRUE(runner.reread());
    EXPECT_EQ(journaled(journal_event::option_line_ignored).size(), 2U);
    // The options file has not changed since the reread, so this tick does not journal the line a
    // third time.
    runner.tick();
    EXPECT_EQ(journaled(journal_event::option_line_ignored).size(), 2U);
}

} // namespace
} // namespace telmaris::monitor
