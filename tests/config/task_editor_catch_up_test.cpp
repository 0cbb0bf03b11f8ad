// The catch-up option saved with the task, and the status line's schedule and late copies.
#include "config/task_editor.h"
#include "platform/file_ops.h"
#include "taskstore/options_file.h"
#include "taskstore/single_instance.h"
#include "taskstore/task_files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::config {
namespace {

using taskstore::journal_event;

// Holds one daily item in memory, due at 10:30, and a clock that stands at 12:00 on 8 April 2021,
// so that day's run is already past. Tests change the task, the journal and the options file first
// and call loaded_editor afterwards, which saves the task and reads it back through a new editor.
class task_editor_catch_up_test : public ::testing::Test {
protected:
    task_editor_catch_up_test() {
        taskstore::task_item daily = test::item("C:\\Docs", 2, "D:\\Backup\\");
        daily.frequency = 1;
        daily.run_date = "05.04.2021";
        daily.run_time = "10:30";
        task.kolvo = 1;
        task.mode = 2;
        task.item(1) = daily;
    }

    // A failed assertion leaves only this function: the test is marked as failed but goes on in
    // the caller.
    void save() { ASSERT_TRUE(taskstore::save_task_files(folder.path(), task).ok()); }

    std::string options_text() const { return test::options_lines(folder.path()); }

    // Each call replaces the editor, so a reference from an earlier call is no longer valid. It
    // also writes the task in memory over the saved one but leaves the options file alone, which
    // lets a test reopen what an editor has saved there.
    task_editor& loaded_editor() {
        save();
        model = std::make_unique<task_editor>(
            editor_services{folder.path(), clock, starter, platform::platform_profile::windows});
        model->load();
        return *model;
    }

    /// A copy of the item to destination 1 made at `day` 10:30.
    void copied_on(taskstore::calendar_date day) {
        // The journal takes the time of a line from its clock, so a clock of its own dates this
        // copy without moving the fixture's.
        test::fake_clock then{day, "10:30:00"};
        taskstore::run_journal(folder.path(), then)
            .write({journal_event::job_succeeded, 1, 1, "C:\\Docs", "D:\\Backup\\Docs", "1 s"});
    }

    taskstore::task_table task;
    // Declared before the starter, which is built from its path. The editor comes last and is
    // therefore destroyed before the clock and starter it was given.
    test::temp_folder folder;
    test::fake_clock clock{{2021, 4, 8}, "12:00:00"};
    test::fake_job_starter starter{folder.path()};
    std::unique_ptr<task_editor> model;
};

TEST_F(task_editor_catch_up_test, the_option_is_saved_with_the_task_and_other_lines_kept) {
    ASSERT_TRUE(platform::replace_file_whole(folder / taskstore::options_file_name,
                                             "link_unchanged=C:\\Docs\n# kept\n"));
    task_editor& e = loaded_editor();
    EXPECT_FALSE(e.catches_up());
    // Changes the editor only; the options file is written by save().
    e.set_catches_up(true);
    EXPECT_TRUE(e.modified());
    ASSERT_TRUE(e.save().saved());
    EXPECT_FALSE(e.modified());
    // The new line goes after the existing ones, and the comment line survives as well.
    EXPECT_EQ(options_text(), "link_unchanged=C:\\Docs\n# kept\ncatch_up=1\n");

    task_editor& again = loaded_editor();
    EXPECT_TRUE(again.catches_up());
    again.set_catches_up(false);
    ASSERT_TRUE(again.save().saved());
    // Switching it off rewrites the line in place with 0 rather than removing it.
    EXPECT_EQ(options_text(), "link_unchanged=C:\\Docs\n# kept\ncatch_up=0\n");
}

TEST_F(task_editor_catch_up_test, a_task_saved_with_the_option_off_makes_no_options_file) {
    task_editor& e = loaded_editor();
    e.select(1);
    ASSERT_TRUE(e.save().saved());
    // A missing file already means off, so saving that state has nothing to write.
    EXPECT_FALSE(std::filesystem::exists(folder / taskstore::options_file_name));
}

// The fields from frequency on have defaults and are filled by position, so a row that sets
// monitor_runs or stopped has to spell out the ones before it.
struct status_case {
    const char* name;
    const char* run_date;
    std::optional<taskstore::calendar_date> copied;
    // Decides what is told of a missed run: caught up at once, or passed over until the next day.
    // It makes no difference to the stopped rows, which miss nothing.
    bool catches_up;
    std::vector<std::string> lines;
    // A missed run alone is not late: a copy of 7 April is still in time on the 8th, one of 4
    // April is four days old and late. With no copy at all the days count from run_date, so 1
    // April gives seven. An item that runs once, with frequency 0, is not late even after four
    // days.
    bool late;
    std::int16_t frequency = 1;
    /// A copy made under a clock since set back, a year ahead.
    std::optional<taskstore::calendar_date> copied_ahead = std::nullopt;
    bool monitor_runs = true;
    /// A copy of it to destination 1 stopped on request at 08.04.2021 10:31.
    bool stopped = false;
};

// 8 April 2021 at 12:00.
const status_case status_cases[] = {
    {"on time",
     "09.04.2021",
     taskstore::calendar_date{2021, 4, 8},
     false,
     {"Копия 1: 08.04.2021 10:30 — успешно", "Следующее: 09.04.2021 10:30"},
     false},
    {"missed, not caught up",
     "05.04.2021",
     taskstore::calendar_date{2021, 4, 4},
     false,
     {"Последняя копия: 04.04.2021 10:30 — 4 дня назад",
      "Следующее: 09.04.2021 10:30 — пропущенное 08.04.2021 10:30 не наверстывается"},
     true},
    {"missed, caught up",
     "08.04.2021",
     taskstore::calendar_date{2021, 4, 7},
     true,
     {"Копия 1: 07.04.2021 10:30 — успешно",
      "Следующее: сразу — пропущенное 08.04.2021 10:30 будет наверстано"},
     false},
    {"never copied",
     "01.04.2021",
     std::nullopt,
     true,
     {"Последняя копия: нет — 7 дней",
      "Следующее: сразу — пропущенное 08.04.2021 10:30 будет наверстано"},
     true},
    {"missed, caught up once a Monitor starts",
     "08.04.2021",
     taskstore::calendar_date{2021, 4, 7},
     true,
     {"Копия 1: 07.04.2021 10:30 — успешно",
      "Следующее: при запуске монитора — пропущенное 08.04.2021 10:30 будет наверстано"},
     false,
     1,
     std::nullopt,
     false},
    {"a copy from the future",
     "09.04.2022",
     taskstore::calendar_date{2021, 4, 4},
     false,
     {"Последняя копия: 04.04.2021 10:30 — 4 дня назад", "Следующее: 09.04.2022 10:30"},
     true,
     1,
     taskstore::calendar_date{2022, 4, 8}},
    {"stopped by the user, not caught up",
     "05.04.2021",
     taskstore::calendar_date{2021, 4, 7},
     false,
     {"Копия 1: 08.04.2021 10:31 — остановлена", "Следующее: 09.04.2021 10:30"},
     false,
     1,
     std::nullopt,
     true,
     true},
    {"stopped by the user, caught up",
     "05.04.2021",
     taskstore::calendar_date{2021, 4, 7},
     true,
     {"Копия 1: 08.04.2021 10:31 — остановлена", "Следующее: 09.04.2021 10:30"},
     false,
     1,
     std::nullopt,
     true,
     true},
    {"once, run",
     "05.04.2021",
     taskstore::calendar_date{2021, 4, 5},
     true,
     {"Копия 1: 05.04.2021 10:30 — успешно",
      "Следующее: нет — однократный запуск был 05.04.2021 10:30"},
     false,
     0},
    {"once, copied before its day only",
     "09.04.2021",
     taskstore::calendar_date{2021, 4, 4},
     false,
     {"Копия 1: 04.04.2021 10:30 — успешно", "Следующее: 09.04.2021 10:30"},
     false,
     0},
};

TEST_F(task_editor_catch_up_test, the_status_line_tells_the_next_minute_and_a_late_copy) {
    for (const status_case& row : status_cases) {
        SCOPED_TRACE(row.name);
        // The rows share one folder, so the lines of the row before have to go.
        std::filesystem::remove(folder / taskstore::journal_file_name);
        if (row.copied) {
            copied_on(*row.copied);
        }
        // This line comes after the real copy and has a later time, yet the status is expected to
        // tell the copy of 4 April 2021: one dated after the present does not count as the last.
        if (row.copied_ahead) {
            copied_on(*row.copied_ahead);
        }
        // Written after the success of 7 April, one minute past that day's 10:30. The run was
        // therefore begun and then stopped on request, so it is not told as missed.
        if (row.stopped) {
            test::fake_clock then{{2021, 4, 8}, "10:31:00"};
            taskstore::run_journal(folder.path(), then)
                .write({journal_event::job_stopped, 1, 1, "C:\\Docs", "D:\\Backup\\Docs",
                        "stopped on request after 60 s"});
        }
        task.item(1).run_date = row.run_date;
        task.item(1).frequency = row.frequency;
        ASSERT_TRUE(platform::replace_file_whole(folder / taskstore::options_file_name,
                                                 row.catches_up ? "catch_up=1\n" : ""));
        // Held until the end of the row, so that a Monitor counts as running in this folder while
        // the editor is asked. An empty claim stands for none, and then catching up is promised
        // only for when a Monitor starts.
        const taskstore::instance_claim monitor =
            row.monitor_runs
                ? taskstore::claim_instance(folder.path(), taskstore::windowed_program::monitor)
                : taskstore::instance_claim{};
        // Comes after the journal, the options and the claim are in place, and saves the run date
        // and frequency set above.
        task_editor& e = loaded_editor();
        e.select(1);
        const last_copies_view view = e.last_copies();
        EXPECT_EQ(view.lines, row.lines);
        EXPECT_EQ(view.late, row.late);
    }
}

// Monitor's wait for an absent destination, as the journal tells it, until the copy ends or the
// Monitor that waits is gone.
TEST_F(task_editor_catch_up_test, the_status_line_tells_a_destination_monitor_waits_for) {
    const taskstore::journal_entry waits{journal_event::destination_waiting,
                                         1,
                                         1,
                                         "C:\\Docs",
                                         {},
                                         "the destination folder D:\\Backup\\ is absent; tried "
                                         "again each minute for 1 day"};
    // A failed copy ends the wait just as a successful one would: the destination was there to be
    // tried.
    const taskstore::journal_entry failed{journal_event::job_failed, 1,       1, "C:\\Docs",
                                          "D:\\Backup\\Docs",        "exit 1"};
    // Has the same item and destination numbers as the first entry and differs in the source, so a
    // line has to be matched by its source as well as by its numbers.
    const taskstore::journal_entry other{journal_event::destination_waiting,
                                         1,
                                         1,
                                         "C:\\Music",
                                         {},
                                         "the destination folder D:\\Backup\\ is absent"};
    // Carries item 0 and no source, since it concerns Monitor as a whole and ends its waits for
    // all items.
    const taskstore::journal_entry ended{journal_event::monitor_ended, 0, 0, {}, {}, {}};
    struct row {
        const char* name;
        std::vector<taskstore::journal_entry> entries;
        bool monitor_runs;
        bool waits;
    } const rows[] = {
        {"waiting", {waits}, true, true},
        {"waiting, another item's line after it", {waits, other}, true, true},
        {"no Monitor runs", {waits}, false, false},
        {"the copy was made since", {waits, failed}, true, false},
        {"its Monitor ended since", {waits, ended}, true, false},
        {"another item waits", {other}, true, false},
    };
    // The next run is tomorrow, so nothing is missed.
    task.item(1).run_date = "09.04.2021";
    ASSERT_TRUE(
        platform::replace_file_whole(folder / taskstore::options_file_name, "catch_up=1\n"));
    // One clock dates all lines of a row, so they share the minute 10:31 and only their order in
    // the journal tells which came last.
    test::fake_clock then{{2021, 4, 8}, "10:31:00"};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove(folder / taskstore::journal_file_name);
        // Gives each row an earlier success, so there is a result to tell when no wait is shown.
        copied_on({2021, 4, 7});
        ASSERT_TRUE(taskstore::run_journal(folder.path(), then).write_all(r.entries));
        // In the row where Monitor ended, a claim is still held: another Monitor now runs, but the
        // wait belonged to the one that is gone.
        const taskstore::instance_claim monitor =
            r.monitor_runs
                ? taskstore::claim_instance(folder.path(), taskstore::windowed_program::monitor)
                : taskstore::instance_claim{};
        task_editor& e = loaded_editor();
        e.select(1);
        const last_copies_view view = e.last_copies();
        // Stops before lines[0] is read from an empty list.
        ASSERT_FALSE(view.lines.empty());
        if (r.waits) {
            EXPECT_EQ(view.lines[0], "Копия 1: ждёт «D:\\Backup\\» с 08.04.2021 10:31");
        } else {
            // The rows without a wait tell different results, a failure or the earlier success, so
            // only the absence of the word for waiting is checked.
            EXPECT_EQ(view.lines[0].find("ждёт"), std::string::npos) << view.lines[0];
        }
    }
}

} // namespace
} // namespace telmaris::config
