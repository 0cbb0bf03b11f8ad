/*
 * Checks what the engine reports about its runs through two channels: the journal on disk, and the
 * ended copies that take_ended_copies hands to the window and then forgets. Outcomes in the jobs
 * folder feed both, whether a job of this engine left them or a test wrote them there before the
 * engine was loaded. An outcome is credited, kept for another try when the ledger cannot be
 * rewritten, or refused when it does not fit its item. Most tests therefore compare journal, ended
 * copies, ledger and saved count, and check that a lasting trouble is told once rather than at
 * each tick.
 */
#include "jobs/job_files.h"
#include "platform/file_ops.h"
#include "platform/local_time.h"
#include "taskstore/last_copies.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "tests/monitor/engine_fixture.h"
#include "tests/support/files.h"

namespace telmaris::monitor {
namespace {

namespace fs = std::filesystem;
using taskstore::journal_entry;
using taskstore::journal_event;

class engine_journal_test : public engine_fixture {
protected:
    // Reads the journal back from the task folder and keeps only the entry of each record, so that
    // a test can compare whole entries with literals.
    std::vector<journal_entry> journaled() const {
        std::vector<journal_entry> entries;
        for (const taskstore::journal_record& record : taskstore::read_journal(folder.path())) {
            entries.push_back(record.entry);
        }
        return entries;
    }
};

TEST_F(engine_journal_test, a_scheduled_run_is_told_from_start_to_rotation) {
    add_daily_item(1);
    // This time of day does not exist, so item 2 can never be due. It would otherwise want the
    // same copy path as item 1.
    add_daily_item(1).run_time = "25:99";
    engine runner = loaded_engine();
    run_day(runner, 0);
    run_day(runner, 1);
    runner.note_program_end();

    const std::string docs = on_disk("docs");
    const std::string first = on_disk("b1/docs_08.04.2021");
    const std::string second = on_disk("b1/docs_09.04.2021");
    const std::vector<journal_entry> entries = journaled();
    ASSERT_EQ(entries.size(), 8U);
    EXPECT_EQ(entries[0].event, journal_event::monitor_started);
    // Told once for the load, with why, and not again at each tick.
    EXPECT_EQ(entries[1].event, journal_event::item_never_runs);
    EXPECT_EQ(entries[1].item, 2);
    EXPECT_NE(entries[1].detail.find("25:99"), std::string::npos) << entries[1].detail;
    // The first two entries were checked above; these six tell the two runs. With keep 1 the
    // second copy is recorded before the first is deleted, so the journal never shows the item
    // without a copy. An item_started entry has destination 0 because it speaks for the whole
    // item.
    EXPECT_EQ(std::vector(entries.begin() + 2, entries.end()),
              (std::vector<journal_entry>{
                  {journal_event::item_started, 1, 0, docs, {}, "due"},
                  {journal_event::copy_recorded, 1, 1, docs, first, {}},
                  {journal_event::item_started, 1, 0, docs, {}, "due"},
                  {journal_event::copy_recorded, 1, 1, docs, second, {}},
                  {journal_event::copy_deleted, 1, 1, docs, first, "more copies than kept"},
                  {journal_event::monitor_ended, 0, 0, {}, {}, {}},
              }));
}

// Two separate troubles give two entries: the malformed date, met by load and by two more ticks,
// and later the emptied file. Only a whole read in between makes the engine ready to tell again.
TEST_F(engine_journal_test, unreadable_task_files_are_told_once_until_read_whole) {
    add_daily_item(2).run_date = "8.4.2021";
    save();
    engine runner(folder.path(), clock, starter, platform::platform_profile::posix);
    EXPECT_THROW(runner.load(), taskstore::malformed_line);
    EXPECT_TRUE(runner.task_unreadable());
    runner.tick();
    runner.tick();
    table.item(1).run_date = "08.04.2021";
    save();
    // No call to load or reread is needed: a tick tries the files again by itself and clears the
    // unreadable state.
    runner.tick();
    EXPECT_FALSE(runner.task_unreadable());
    ASSERT_TRUE(platform::replace_file_whole(folder / taskstore::arc_file_name, ""));
    runner.tick();
    EXPECT_TRUE(runner.task_unreadable());

    std::vector<journal_event> unreadable;
    for (const journal_entry& entry : journaled()) {
        if (entry.event == journal_event::task_unreadable) {
            EXPECT_FALSE(entry.detail.empty());
            unreadable.push_back(entry.event);
        }
    }
    EXPECT_EQ(unreadable.size(), 2U);
}

TEST_F(engine_journal_test, failed_and_refused_copies_are_handed_to_the_window_and_counted) {
    add_daily_item(2, true);
    add_daily_item(2); // the same copy path as item 1's first: refused
    engine runner = loaded_engine();
    starter.next_state = jobs::job_state::running;
    runner.tick();
    // Three copies were wanted: two of item 1 and one of item 2. The refused one never reaches the
    // starter, yet it is handed to the window at once as not_started.
    ASSERT_EQ(starter.jobs.size(), 2U);
    std::vector<ended_copy> ended = runner.take_ended_copies();
    ASSERT_EQ(ended.size(), 1U);
    EXPECT_EQ(ended[0].item, 2);
    EXPECT_EQ(ended[0].destination, 1);
    EXPECT_EQ(ended[0].state, jobs::job_state::not_started);
    EXPECT_EQ(ended[0].reason.kind, jobs::reason_kind::copy_path_busy);
    EXPECT_NE(ended[0].reason.english.find("being written by another copy"), std::string::npos);

    starter.finish(0, jobs::job_state::succeeded);
    starter.finish(1, jobs::job_state::failed);
    runner.poll_jobs();
    ended = runner.take_ended_copies();
    ASSERT_EQ(ended.size(), 2U);
    EXPECT_EQ(ended[0].state, jobs::job_state::succeeded);
    EXPECT_EQ(ended[1].state, jobs::job_state::failed);
    EXPECT_EQ(ended[1].destination, 2);
    EXPECT_EQ(ended[1].reason.english, "ended so by the test");
    // One refused and one failed copy make 2. The refused one was taken from the list earlier, so
    // taking ended copies does not lower this count.
    EXPECT_EQ(runner.failed_copies(), 2);
    EXPECT_TRUE(runner.take_ended_copies().empty());
}

// An outcome an earlier runner wrote without a reason's kind still names cp's error to the window.
TEST_F(engine_journal_test, an_outcome_without_a_kind_keeps_its_error_line_beside_its_english) {
    add_daily_item(2);
    engine runner = loaded_engine();
    starter.next_state = jobs::job_state::running;
    runner.tick();
    ASSERT_EQ(starter.jobs.size(), 1U);
    jobs::job_outcome old;
    old.job = starter.jobs[0].job;
    old.reason = jobs::unknown_reason("the command exited with status 1");
    old.error_line = "cp: No space left on device";
    ASSERT_TRUE(jobs::write_outcome(runner.jobs_folder(), old));
    // An ended job has an outcome and no description left, so the test brings that about by hand.
    // starter.finish would not do, since it writes a reason of its own.
    fs::remove(jobs::description_path(runner.jobs_folder(), old.job.id));
    starter.jobs[0].description.reset();
    runner.poll_jobs();
    const std::vector<ended_copy> ended = runner.take_ended_copies();
    ASSERT_EQ(ended.size(), 1U);
    // The kind stays unknown, and the error line is joined to the English text after a colon, so
    // the window shows both the exit status and what cp said.
    EXPECT_EQ(
        ended[0].reason,
        jobs::unknown_reason("the command exited with status 1: cp: No space left on device"));
}

// No room for the ledger: the copy waits uncredited, told once, and is credited once when it can.
TEST_F(engine_journal_test, a_ledger_that_cannot_be_rewritten_changes_nothing_until_it_can) {
    add_daily_item(2);
    engine runner = loaded_engine();
    run_day(runner, 0);
    // Empties the list, so that what is taken later concerns the second day's copy alone.
    runner.take_ended_copies();
    // A folder that is not empty stands under the name the new ledger is first written to, so each
    // rewrite fails while the old ledger stays readable.
    const fs::path in_the_way = folder / taskstore::new_ledger_file_name / "in_the_way";
    fs::create_directories(in_the_way);
    run_day(runner, 1);
    // A second try that fails as well: it must not add another journal entry, ended copy or
    // failure to those of the first.
    runner.tick();

    EXPECT_EQ(runner.table().item(1).made1, 1);
    EXPECT_EQ(saved_settings().item(1).made1, 1);
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_08.04.2021")}));
    // The outcome file has to stay, because the later credit is made from it.
    EXPECT_EQ(test::names_in(runner.jobs_folder()),
              (std::vector<std::string>{starter.jobs.at(1).job.id + ".outcome"}));
    EXPECT_FALSE(runner.jobs_pending()) << "a run-once Monitor would wait for it without end";
    EXPECT_EQ(runner.failed_copies(), 1);
    const std::vector<ended_copy> told = runner.take_ended_copies();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].state, jobs::job_state::failed);
    EXPECT_EQ(told[0].reason.kind, jobs::reason_kind::not_recorded);
    EXPECT_NE(told[0].reason.field("ledger").find(taskstore::ledger_file_name), std::string::npos);

    // Removes the blocking folder itself, not only what is in it. The next tick then credits the
    // waiting copy, and the window hears of it a second time, now as succeeded.
    fs::remove_all(in_the_way.parent_path());
    runner.tick();
    const std::vector<ended_copy> credited = runner.take_ended_copies();
    ASSERT_EQ(credited.size(), 1U);
    EXPECT_EQ(credited[0].state, jobs::job_state::succeeded);
    EXPECT_EQ(saved_settings().item(1).made1, 2);
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_08.04.2021"),
                                                        on_disk("b1/docs_09.04.2021")}));
    EXPECT_TRUE(test::names_in(runner.jobs_folder()).empty());
    int unwritable = 0;
    int recorded = 0;
    for (const journal_entry& entry : journaled()) {
        if (entry.event == journal_event::ledger_unwritable) {
            ++unwritable;
            EXPECT_NE(entry.detail.find("cannot be rewritten"), std::string::npos);
        }
        recorded += entry.event == journal_event::copy_recorded ? 1 : 0;
    }
    // Counted over the whole journal: several failed tries give one ledger_unwritable entry, and
    // two days give two copy_recorded entries, so the delayed copy was not credited twice.
    EXPECT_EQ(unwritable, 1);
    EXPECT_EQ(recorded, 2);
}

// A copy that ended while no Monitor ran is handed to the window once credited at the start.
TEST_F(engine_journal_test, a_copy_an_earlier_monitor_started_is_handed_to_the_window) {
    add_daily_item(2);
    save();
    jobs::job_outcome earlier;
    // These fields have to agree with item 1, down to a final name made of the source name and a
    // date; an outcome that does not fit its item is refused.
    earlier.job.id = "1";
    earlier.job.item = 1;
    earlier.job.destination = 1;
    earlier.job.source = on_disk("docs");
    earlier.job.destination_folder = on_disk("b1");
    earlier.job.final_name = "docs_07.04.2021";
    earlier.job.copy_path = on_disk("b1/docs_07.04.2021");
    earlier.state = jobs::job_state::succeeded;
    earlier.ended = 1617700000;
    make_copy(earlier.job.copy_path);
    fs::create_directories(jobs::jobs_folder_of(folder.path()));
    ASSERT_TRUE(jobs::write_outcome(jobs::jobs_folder_of(folder.path()), earlier));
    engine runner(folder.path(), clock, starter, platform::native_profile());
    runner.load();
    // At 09:00 the item's own run is still ahead, so a count of 1 can come only from the outcome
    // found in the jobs folder.
    clock.set({2021, 4, 8}, "09:00:00");
    runner.tick();

    EXPECT_EQ(runner.table().item(1).made1, 1);
    const std::vector<ended_copy> told = runner.take_ended_copies();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].state, jobs::job_state::succeeded);
    ASSERT_TRUE(told[0].ended_in);
    // The calendar day of a moment depends on the machine's time zone, so the expected date is
    // worked out with local_time_at instead of being written down.
    const platform::local_time at = platform::local_time_at(earlier.ended);
    EXPECT_EQ(told[0].ended_in->today, (taskstore::calendar_date{at.year, at.month, at.day}));
    EXPECT_EQ(runner.failed_copies(), 0);
}

// An outcome planted in jobs/ names a user's folder in the destination: it is refused, never
// counted, recorded, rotated out or shown, and the next credits go on as if it had never been.
TEST_F(engine_journal_test, an_outcome_naming_no_copy_of_its_item_is_refused) {
    add_daily_item(1);
    save();
    make_copy(disk / "b1" / "user folder");
    // The variable has the same name as the namespace. jobs::job_outcome below still compiles
    // because a name before :: is looked up only among namespaces, types and templates.
    const fs::path jobs = jobs::jobs_folder_of(folder.path());
    fs::create_directories(jobs);
    jobs::job_outcome planted;
    planted.job.id = "1";
    planted.job.item = 1;
    planted.job.destination = 1;
    planted.job.source = on_disk("docs");
    planted.job.destination_folder = on_disk("b1");
    // Item, source and destination folder are all right; only this name is not one the item would
    // give a copy. A check of the folder alone would let the outcome through, and with keep 1 the
    // next run would delete the user's folder.
    planted.job.final_name = "user folder";
    planted.job.copy_path = on_disk("b1/user folder");
    planted.state = jobs::job_state::succeeded;
    ASSERT_TRUE(jobs::write_outcome(jobs, planted));
    engine runner(folder.path(), clock, starter, platform::native_profile());
    runner.load();
    run_day(runner, 0);
    run_day(runner, 1);

    EXPECT_TRUE(fs::exists(on_disk("b1/user folder/sub/b.txt")));
    // Two runs with keep 1 push out one copy, that of 8 April. A second deletion would mean that
    // the planted path had been recorded and rotated out.
    EXPECT_TRUE(starter.deletions.size() == 1U && starter.deletions[0].folder == on_disk("b1"));
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_09.04.2021")}));
    EXPECT_EQ(saved_settings().item(1).made1, 1);
    for (const ended_copy& told : runner.take_ended_copies()) {
        // ended_in is set for a copy that ended before this engine ran, as in the test above, so
        // the copies of the two runs here come without it.
        EXPECT_FALSE(told.ended_in) << "the planted outcome was shown as a copy";
    }
    int refused = 0;
    for (const journal_entry& entry : journaled()) {
        if (entry.event == journal_event::job_file_refused) {
            ++refused;
            EXPECT_EQ(entry.copy_path, on_disk("b1/user folder"));
        }
    }
    // The refusal is told once, not again on the second run.
    EXPECT_EQ(refused, 1);
}

} // namespace
} // namespace telmaris::monitor
