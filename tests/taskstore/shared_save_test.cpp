/*
 * Checks how an editor's save is merged with what the runner, or another editor, wrote to the same
 * task files since the load. The fixture's tests start with load_editor, which puts the files,
 * baseline, editor and origins in step. A test then changes the files, the editor's table or both,
 * and calls save_task_shared. The outcome is read back from disk, not taken from the save's word.
 * A save that succeeds also changes editor, baseline and origins in place, so a second save in one
 * test starts from what the first one left.
 */
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/shared_save.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_lock.h"
#include "tests/support/temp_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace telmaris::taskstore {
namespace {

// A lock held by the test itself is never let go: waiting the whole wait would only slow the run.
constexpr std::chrono::milliseconds short_wait{50};

// The second argument of deleted() is the item count before the deletion. Starting from 1 2 3 4,
// the calls leave 3 4 0, where 0 marks the added item. The same 0 answers for places past the end
// and for numbers out of range, so 0 means that no loaded item stands behind this place.
TEST(item_origins, follow_the_items_through_adding_and_deleting) {
    item_origins origins;
    origins.reset(4);
    origins.deleted(2, 4); // 1 3 4
    origins.added(4);      // 1 3 4 new
    origins.deleted(1, 4); // 3 4 new
    EXPECT_EQ(origins.of(1), 3);
    EXPECT_EQ(origins.of(2), 4);
    EXPECT_EQ(origins.of(3), 0);
    EXPECT_EQ(origins.of(4), 0);
    EXPECT_EQ(origins.of(0), 0);
    EXPECT_EQ(origins.of(31), 0);
}

// made1 and made2 stay at their defaults, so a count other than 0 in a later check can only have
// come from the table a test wrote to the files.
task_item item(const std::string& source) {
    task_item made;
    made.source = source;
    made.kind = 2;
    made.dest1 = "/dest";
    made.keep1 = 2;
    made.keep2 = 1;
    made.run_date = "08.04.2021";
    made.run_time = "10:30";
    return made;
}

task_table table_of(std::initializer_list<const char*> sources) {
    task_table table;
    table.mode = 2;
    for (const char* source : sources) {
        // Items are numbered from 1, so the count goes up first and then names the new item's
        // place.
        ++table.kolvo;
        table.item(table.kolvo) = item(source);
    }
    return table;
}

// The editor's table as loaded, and the files moved on by the runner since.
class shared_save : public ::testing::Test {
protected:
    // Baseline and editor must start equal, because an edit is recognised by the difference
    // between them. The origins start as 1, 2, 3 and so on up to the item count. ASSERT_TRUE
    // returns from the function it stands in, which is why these helpers return void.
    void load_editor(const task_table& table) {
        ASSERT_TRUE(save_task_files(folder.path(), table).ok());
        baseline = table;
        editor = table;
        origins.reset(table.kolvo);
    }

    void runner_writes(const task_table& table) {
        ASSERT_TRUE(save_task_files(folder.path(), table).ok());
    }

    // Run dates and counts live in settings.ini, so this is enough to show the runner moving on
    // while the other two files stay untouched.
    void runner_writes_settings(const task_table& table) {
        ASSERT_TRUE(write_settings(folder.path(), table).ok());
    }

    // Reads through the editor's loader, which keeps a date as the text in the file. The runner's
    // loader would normalise it or reject it.
    task_table saved() const {
        task_table loaded;
        load_task_for_editor(folder.path(), loaded, {});
        return loaded;
    }

    test::temp_folder folder;
    task_table baseline;
    task_table editor;
    item_origins origins;
};

TEST_F(shared_save, unchanged_items_keep_the_runners_dates_and_counts_unless_the_date_was_edited) {
    load_editor(table_of({"/a", "/b"}));
    task_table ran = baseline;
    ran.item(1).run_date = "09.04.2021";
    ran.item(1).made1 = 2;
    ran.item(2).run_date = "09.04.2021";
    ran.item(2).made2 = 1;
    runner_writes(ran);

    // Item 1 gets an edit that has nothing to do with its date, so it must still take 09.04.2021.
    // Item 2's own date differs from the baseline and wins, yet its made2 comes from the files all
    // the same: date and counts are decided apart.
    editor.item(1).keep1 = 5;
    editor.item(2).run_date = "30.04.2021";
    ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());

    const task_table after = saved();
    EXPECT_EQ(after.item(1).run_date, "09.04.2021");
    EXPECT_EQ(after.item(1).made1, 2);
    EXPECT_EQ(after.item(1).keep1, 5);
    EXPECT_EQ(after.item(2).run_date, "30.04.2021");
    EXPECT_EQ(after.item(2).made2, 1);
    EXPECT_EQ(editor, after) << "the editor's table takes in what was saved";
}

// The date box shows the date the runner wrote; another field of the schedule edited does not
// make that date the user's.
TEST_F(shared_save, an_item_whose_frequency_or_time_was_edited_takes_the_runners_date_too) {
    for (const bool frequency : {true, false}) {
        // The save of the first pass has already changed all three members, so each pass needs its
        // own load.
        load_editor(table_of({"/a"}));
        task_table ran = baseline;
        ran.item(1).run_date = "08.05.2021";
        ran.item(1).made1 = 2;
        runner_writes(ran);
        if (frequency) {
            editor.item(1).frequency = 1;
        } else {
            editor.item(1).run_time = "11:45";
        }
        ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());
        EXPECT_EQ(saved().item(1).run_date, "08.05.2021") << "frequency edited: " << frequency;
        EXPECT_EQ(saved().item(1).made1, 2);
        EXPECT_EQ(saved().item(1).run_time, frequency ? "10:30" : "11:45");
    }
}

TEST_F(shared_save, a_save_that_failed_leaves_the_taken_date_as_found) {
    load_editor(table_of({"/a"}));
    task_table ran = baseline;
    ran.item(1).run_date = "09.04.2021";
    runner_writes(ran);
#ifndef _WIN32
    {
        // No file longer than 16 bytes can be written: the save fails, the files stay readable.
        rlimit old_limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit returns
        // an error that the save can report.
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit;
        // Only the soft limit goes down. An unprivileged process could not raise a lowered hard
        // limit again.
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and asserted after the limit is restored, since an ASSERT that
        // returned here would leave the whole process unable to write longer files.
        const bool saved_ok = save_task_shared(folder.path(), editor, baseline, origins).ok();
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        ASSERT_FALSE(saved_ok);
    }
#else
    {
        // An archive command the code page cannot hold: the save fails, the files stay readable.
        editor.item(1).arc_cmd1 = "中.exe a";
        ASSERT_FALSE(save_task_shared(folder.path(), editor, baseline, origins).ok());
        // Without this the next save would fail for the same reason.
        editor.item(1).arc_cmd1.clear();
    }
#endif
    // The editor now shows 09.04.2021 although the user typed nothing. The next save must not take
    // the difference from the loaded 08.04.2021 for a user's edit, or it would write 09.04.2021
    // over the runner's 10.04.2021.
    EXPECT_EQ(editor.item(1).run_date, "09.04.2021");

    ran.item(1).run_date = "10.04.2021"; // the runner moves on meanwhile
    runner_writes_settings(ran);
    ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());
    EXPECT_EQ(saved().item(1).run_date, "10.04.2021");
}

// The empty date is passed over and the editor's 08.04.2021 stays, but the count written beside it
// is still taken.
TEST_F(shared_save, a_run_date_that_is_no_date_is_not_taken) {
    load_editor(table_of({"/a"}));
    task_table ran = baseline;
    ran.mode = 1;
    ran.item(1).run_date = ""; // what the runner writes in run-once mode
    ran.item(1).made1 = 1;
    runner_writes(ran);
    ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());
    EXPECT_EQ(saved().item(1).run_date, "08.04.2021");
    EXPECT_EQ(saved().item(1).made1, 1);
}

// With item 1 gone, old item 2 becomes 1 and old item 3 becomes 2. The record of item 1 goes, and
// so does the one for item 7, which matches no item. The remaining records keep their order in the
// file, and only their first number changes.
TEST_F(shared_save, deleting_renumbers_the_ledger_and_drops_the_deleted_items_records) {
    load_editor(table_of({"/a", "/b", "/c"}));
    task_table ran = baseline;
    ran.item(2).made1 = 2;
    ran.item(2).run_date = "09.04.2021";
    runner_writes(ran);
    ASSERT_TRUE(write_ledger(folder.path(), {{1, 1, "/dest/a1"},
                                             {2, 1, "/dest/b1"},
                                             {3, 2, "/dest/c1"},
                                             {2, 2, "/dest/b2"},
                                             {7, 1, "/dest/stray"}}));
    // The origins and the table are changed separately, so a deletion has to be told to the
    // origins as well as made in the table. The 3 is the count before the deletion.
    origins.deleted(1, 3);
    editor.item(1) = editor.item(2);
    editor.item(2) = editor.item(3);
    editor.item(3) = {};
    editor.kolvo = 2;
    ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());
    EXPECT_EQ(read_ledger(folder.path()),
              (copy_ledger{{1, 1, "/dest/b1"}, {2, 2, "/dest/c1"}, {1, 2, "/dest/b2"}}));
    EXPECT_EQ(saved().item(1).made1, 2) << "the item that moved up keeps what the runner counted";
    EXPECT_EQ(saved().item(1).run_date, "09.04.2021");
}

// The new item stands at number 1 just as the deleted one did, so the number alone must not hand
// it the old count of 2 or the old ledger record.
TEST_F(shared_save, an_item_added_in_a_deleted_items_place_inherits_nothing) {
    load_editor(table_of({"/a"}));
    task_table ran = baseline;
    ran.item(1).made1 = 2;
    runner_writes(ran);
    ASSERT_TRUE(write_ledger(folder.path(), {{1, 1, "/dest/a1"}}));
    origins.deleted(1, 1);
    origins.added(1);
    editor.item(1).source = "/new";
    ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());
    EXPECT_EQ(saved().item(1).made1, 0);
    EXPECT_EQ(read_ledger(folder.path()), copy_ledger{});
}

// Another editor saved the items in another order since this one loaded: the items are found
// where they are now, by source.
TEST_F(shared_save, after_somebody_elses_save_items_are_found_by_source) {
    load_editor(table_of({"/a", "/b"}));
    task_table other = table_of({"/b", "/a"});
    other.item(1).made1 = 4; // /b
    other.item(2).made1 = 3; // /a
    runner_writes(other);
    ASSERT_TRUE(write_ledger(folder.path(), {{1, 1, "/dest/b1"}, {2, 1, "/dest/a1"}}));
    // By origins the editor's item 1 is still the loaded item 1, but the files now have /b there.
    // Matching by source brings 3 to /a and 4 to /b, and swaps the item numbers in the ledger.
    ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());
    const task_table after = saved();
    EXPECT_EQ(after.item(1).source, "/a");
    EXPECT_EQ(after.item(1).made1, 3);
    EXPECT_EQ(after.item(2).made1, 4);
    EXPECT_EQ(read_ledger(folder.path()), (copy_ledger{{2, 1, "/dest/b1"}, {1, 1, "/dest/a1"}}));
}

// A ledger that cannot be read cannot be renumbered. The save still succeeds, and the ledger's
// text must come through unchanged.
TEST_F(shared_save, a_damaged_ledger_is_left_as_it_is) {
    load_editor(table_of({"/a", "/b"}));
    ASSERT_TRUE(platform::replace_file_whole(folder / ledger_file_name, "1\r\n1\r\nx\r\n"));
    origins.deleted(1, 2);
    editor.item(1) = editor.item(2);
    editor.kolvo = 1;
    ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());
    EXPECT_EQ(platform::read_text_file(folder / ledger_file_name).text, "1\r\n1\r\nx\r\n");
}

// The next save starts from what this one wrote: its items are the files' items, in order.
TEST_F(shared_save, a_written_save_becomes_the_baseline_and_a_refused_one_does_not) {
    load_editor(table_of({"/a", "/b", "/c"}));
    origins.deleted(1, 3);
    editor.item(1) = editor.item(2);
    editor.item(2) = editor.item(3);
    editor.item(3) = {};
    editor.kolvo = 2;
    {
        // The lock is held until the end of this block, so the save after it can go through.
        const auto held = lock_task_files(folder.path());
        ASSERT_TRUE(held);
        ASSERT_FALSE(save_task_shared(folder.path(), editor, baseline, origins, short_wait).ok());
    }
    EXPECT_EQ(baseline.kolvo, 3);
    EXPECT_EQ(origins.of(1), 2);

    ASSERT_TRUE(save_task_shared(folder.path(), editor, baseline, origins).ok());
    EXPECT_EQ(baseline, editor);
    // The origins count from the new baseline now. If item 1 still pointed to 2, the next save
    // would treat the old deletion as a new one.
    EXPECT_EQ(origins.of(1), 1);
    EXPECT_EQ(origins.of(2), 2);
}

TEST_F(shared_save, without_the_lock_nothing_is_written_and_every_file_is_named) {
    load_editor(table_of({"/a"}));
    const std::string before = platform::read_text_file(folder / settings_file_name).text;
    // Held to the end of the test, so the text comparison below also runs under the lock.
    const auto held = lock_task_files(folder.path());
    ASSERT_TRUE(held);
    editor.item(1).keep1 = 9;
    const write_report report =
        save_task_shared(folder.path(), editor, baseline, origins, short_wait);
    EXPECT_EQ(report.failed_files,
              (std::vector<std::string>{task_file_name, arc_file_name, settings_file_name}));
    EXPECT_EQ(platform::read_text_file(folder / settings_file_name).text, before);
}

} // namespace
} // namespace telmaris::taskstore
