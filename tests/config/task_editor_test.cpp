/*
 * Drives task_editor against real task files in a temporary folder and checks its answers, the
 * saved files and the jobs handed to a starter. A typical test writes a task, builds an editor,
 * calls load(), then takes an item's values from select(), changes them and hands them to edit().
 * Edits are kept apart from the table until save() stores them, which is why table() and run-now
 * still see the saved item. Files rewritten between those calls play the part of Monitor, and
 * journal entries play the part of the runner.
 */
#include "config/task_editor.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/options_file.h"
#include "taskstore/outcome_entry.h"
#include "taskstore/reason_text.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"
#include "tests/jobs/real_run_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace telmaris::config {
namespace {

using taskstore::task_item;
using taskstore::task_table;
using test::item;

// Refuses the first job it is asked for, as a starter does whose program cannot be run.
class first_start_fails final : public jobs::job_starter {
public:
    explicit first_start_fails(const std::filesystem::path& program_folder)
        : job_starter(program_folder), jobs(program_folder) {}
    // The count is raised before it is compared, so the first request throws and later ones go on
    // to the fake, which then holds just the jobs that got through.
    void start(const jobs::copy_job& copy) override {
        if (++asked == 1) {
            throw std::runtime_error("cannot start");
        }
        jobs.start(copy);
    }
    int asked = 0;
    test::fake_job_starter jobs;
};

class task_editor_test : public ::testing::Test {
protected:
    // Items are numbered from 1: kolvo is raised first and is then the number of the slot filled.
    // A failed assertion here leaves this helper only; the calling test goes on.
    void write_task(const std::vector<task_item>& items, std::int16_t mode = 1,
                    std::int16_t invisible = 0) {
        task_table table;
        for (const task_item& made : items) {
            ++table.kolvo;
            table.item(table.kolvo) = made;
        }
        table.mode = mode;
        table.invisible = invisible;
        ASSERT_TRUE(taskstore::save_task_files(folder.path(), table).ok());
    }

    // The result of the load is dropped, so the caller compares whatever reached the table. It
    // reads the files anew at each call and knows nothing of the edits an editor still holds.
    task_table on_disk() const {
        task_table loaded;
        taskstore::load_task_for_editor(folder.path(), loaded, {});
        return loaded;
    }

    // Replaces the model, so a reference from an earlier call is dead and a test must go on with
    // the newer one. It does not load, which lets a test change files first. The Windows profile
    // is fixed so that paths such as C:\Docs are judged alike on whatever system runs the tests.
    task_editor& editor(jobs::job_starter& with) {
        model = std::make_unique<task_editor>(
            editor_services{folder.path(), clock, with, platform::platform_profile::windows});
        return *model;
    }
    task_editor& editor() { return editor(starter); }
    // Against real folders: the editor resolves paths as this system does.
    task_editor& native_editor() {
        model = std::make_unique<task_editor>(
            editor_services{folder.path(), clock, starter, platform::native_profile()});
        return *model;
    }

    // The date and time go in unchecked, so a test can store a schedule that could never run. The
    // schedule counts only when the task is written with mode 2, as run-once mode passes over it.
    static task_item scheduled(std::string source, std::string date, std::string time) {
        task_item made = item(std::move(source), 2, "D:\\Backup\\");
        made.frequency = 1;
        made.run_date = std::move(date);
        made.run_time = std::move(time);
        return made;
    }

    // The starter is built from the folder's path and the model is handed both clock and starter,
    // so the folder stands first and the model, declared last, is destroyed first.
    test::temp_folder folder;
    // An hour of one digit and odd seconds, so that tests can see the hour padded and the seconds
    // dropped.
    test::fake_clock clock{{2021, 4, 8}, "9:05:07"};
    test::fake_job_starter starter{folder.path()};
    std::unique_ptr<task_editor> model;
};

TEST_F(task_editor_test, load_reads_the_task_and_lists_its_sources) {
    // Mode 2 and invisible 1 both differ from the helper's defaults, so the two flags checked
    // below must come from the files.
    write_task({item("C:\\a.txt", 1, "D:\\"), item("C:\\Docs", 2, "E:\\")}, 2, 1);
    task_editor& e = editor();
    EXPECT_EQ(e.load(), load_outcome::items);
    EXPECT_EQ(e.entries(), (std::vector<std::string>{"C:\\a.txt", "C:\\Docs"}));
    EXPECT_EQ(e.item_count(), 2);
    EXPECT_FALSE(e.runs_once());
    EXPECT_TRUE(e.hides_window());
    // Items count from 1, so 0 means that nothing is selected; a load selects no item by itself.
    EXPECT_EQ(e.selected(), 0);
    EXPECT_FALSE(e.modified());
}

TEST_F(task_editor_test, load_tells_how_it_stopped_and_keeps_what_it_read) {
    task_editor& missing = editor();
    EXPECT_EQ(missing.load(), load_outcome::file_missing);
    EXPECT_TRUE(missing.runs_once());

    test::write_file(folder / taskstore::task_file_name, "0\r\n");
    EXPECT_EQ(editor().load(), load_outcome::no_items);

    // The task file is good and only the settings are spoiled, so both sources are there when the
    // load fails. Mode 2 is saved so that a whole load would have shown runs_once() as false.
    write_task({item("C:\\a", 2, "D:\\"), item("C:\\b", 2, "D:\\")}, 2);
    test::write_file(folder / taskstore::settings_file_name, "1\r\nnot a number\r\n");
    task_editor& e = editor();
    EXPECT_EQ(e.load(), load_outcome::failed);
    EXPECT_EQ(e.entries().size(), 2U);
    EXPECT_TRUE(e.runs_once()) << "the window shows run-once until a task is read whole";
    EXPECT_FALSE(e.modified());
}

TEST_F(task_editor_test, a_new_item_starts_now_and_the_31st_is_refused) {
    task_editor& e = editor();
    e.load();
    EXPECT_EQ(e.add("C:\\a.txt", 1), 1);
    // The clock stands at 8 April 2021, 9:05:07: day, month and hour are padded to two digits and
    // the seconds are left off.
    EXPECT_EQ(e.table().item(1).run_date, "08.04.2021");
    EXPECT_EQ(e.table().item(1).run_time, "09:05");
    EXPECT_EQ(e.table().item(1).kind, 1);
    EXPECT_TRUE(e.modified());
    // Item 1 is already there, so these 29 calls fill the task to 30, each returning the number of
    // the item it made.
    for (int k = 2; k <= 30; ++k) {
        EXPECT_EQ(e.add("C:\\f" + std::to_string(k), 2), k);
    }
    EXPECT_FALSE(e.can_add());
    // 0 is no item's number, so it can stand for a refusal; the count and the list stay at 30.
    EXPECT_EQ(e.add("C:\\one too many", 2), 0);
    EXPECT_EQ(e.item_count(), 30);
    EXPECT_EQ(e.entries().size(), 30U);
}

TEST_F(task_editor_test, an_edit_stays_with_its_item_across_a_switch_until_saved) {
    write_task({item("C:\\a", 2, "D:\\one\\"), item("C:\\b", 2, "D:\\two\\")});
    task_editor& e = editor();
    e.load();
    // select() gives a copy of the values: changing it does nothing until edit() puts it on the
    // selected item.
    editor_values edited = e.select(1);
    edited.dest1 = "X:\\edited";
    e.edit(edited);
    EXPECT_TRUE(e.modified());

    EXPECT_EQ(e.select(2).dest1, "D:\\two\\");
    // This also selects item 1 again, which the edit below depends on; otherwise it would land on
    // item 2.
    EXPECT_EQ(e.select(1).dest1, "X:\\edited");
    EXPECT_EQ(e.table().item(1).dest1, "D:\\one\\") << "stored only by a save";

    // Back at the stored destination, nothing differs from the saved item, so modified() goes by
    // comparing values and not by whether edit() was called.
    edited.dest1 = "D:\\one\\";
    e.edit(edited);
    EXPECT_FALSE(e.modified()) << "an edit undone is no change";
}

TEST_F(task_editor_test, deleting_moves_the_edits_with_their_items_and_the_last_takes_the_ledger) {
    write_task({item("C:\\a", 2, "D:\\"), item("C:\\b", 2, "D:\\"), item("C:\\c", 2, "D:\\")});
    test::write_file(folder / taskstore::ledger_file_name, "\"---------1---------\"\r\n");
    task_editor& e = editor();
    e.load();
    // The edit goes on the last item, so that removing the first has to carry it from number 3 to
    // number 2.
    editor_values edited = e.select(3);
    edited.keep1 = 9;
    e.edit(edited);

    e.remove(1);
    // A removal clears the selection, since the old number may now belong to another item.
    EXPECT_EQ(e.selected(), 0);
    EXPECT_EQ(e.entries(), (std::vector<std::string>{"C:\\b", "C:\\c"}));
    // The table the save writes, not only the list: every later item moved up, the last one too.
    ASSERT_EQ(e.item_count(), 2);
    EXPECT_EQ(e.table().item(1).source, "C:\\b");
    EXPECT_EQ(e.table().item(2).source, "C:\\c");
    // The slot left behind the last item is blank again, not a second copy of C:\c.
    EXPECT_EQ(e.table().item(3), task_item{});
    // C:\c, now item 2, brings its 9 along, while C:\b, now item 1, still has the 1 it was written
    // with.
    EXPECT_EQ(e.select(2).keep1, 9);
    EXPECT_EQ(e.select(1).keep1, 1);
    // One item is left after this, so the ledger must still be there. It goes with the last item,
    // at the removal itself, as no save is made in this test.
    e.remove(1);
    EXPECT_TRUE(std::filesystem::exists(folder / taskstore::ledger_file_name));
    e.remove(1);
    EXPECT_EQ(e.item_count(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / taskstore::ledger_file_name));
}

TEST_F(task_editor_test, a_save_stores_every_kept_edit_and_the_tasks_settings) {
    write_task({item("C:\\a", 2, "D:\\one\\"), item("C:\\b", 2, "D:\\two\\")});
    task_editor& e = editor();
    e.load();
    editor_values first = e.select(1);
    first.dest2 = "E:\\";
    e.edit(first);
    // Selecting item 2 leaves item 1's edit waiting, so the one save below has two items and the
    // window setting to store.
    editor_values second = e.select(2);
    second.keep_all1 = 1;
    second.add_date1 = 1;
    e.edit(second);
    e.set_hides_window(true);

    EXPECT_TRUE(e.save().saved());
    EXPECT_FALSE(e.modified());
    const task_table saved = on_disk();
    EXPECT_EQ(saved.item(1).dest2, "E:\\");
    EXPECT_EQ(saved.item(2).keep_all1, 1);
    EXPECT_EQ(saved.invisible, 1);
    EXPECT_EQ(saved.mode, 1);
    // After a save the editor's own table is what the files hold, so later edits are compared with
    // the saved state.
    EXPECT_EQ(e.table(), saved);
}

TEST_F(task_editor_test, a_save_is_refused_while_a_scheduled_item_could_never_run) {
    // Mode 2 makes the schedule count. Both items start with a good one, so the refusal can come
    // only from the edit below.
    write_task(
        {scheduled("C:\\a", "08.04.2021", "10:30"), scheduled("C:\\b", "08.04.2021", "10:30")}, 2);
    const std::string before = test::file_text(folder / taskstore::settings_file_name);
    task_editor& e = editor();
    e.load();
    editor_values edited = e.select(2);
    // 31 February is not a day, and 9:05 lacks the leading zero that a stored time needs. Both are
    // wrong at once, so the result must list both, the date first.
    edited.run_date = "31.02.2021";
    edited.run_time = "9:05";
    e.edit(edited);

    const save_result result = e.save();
    EXPECT_EQ(result.refused, (std::vector<schedule_problem>{{2, schedule_field::run_date},
                                                             {2, schedule_field::run_time}}));
    EXPECT_FALSE(result.saved());
    EXPECT_EQ(test::file_text(folder / taskstore::settings_file_name), before);
    EXPECT_TRUE(e.modified());

    // The bad date and time are still held as an edit; changing the mode alone lets the same
    // values be saved.
    e.set_runs_once(true);
    EXPECT_TRUE(e.schedule_problems().empty()) << "run-once mode copies whatever the schedule";
    EXPECT_TRUE(e.save().saved());
}

// A copy on, in or around its source would replace the source once swapped in: the save is
// refused, naming the item and its destination, and nothing is written.
TEST_F(task_editor_test, a_save_is_refused_while_a_copy_would_be_in_or_around_its_source) {
    // A folder apart from the task's own, so the sources and copies do not mix with the task
    // files.
    const test::temp_folder disk;
    std::filesystem::create_directories(disk / "x" / "docs" / "docs");
    std::filesystem::create_directories(disk / "x" / "doc");
    std::filesystem::create_directories(disk / "elsewhere");
    test::write_file(disk / "x" / "file.txt", "x");
    // Gives a path under the test disk with the system's own separators, which is the form a
    // user's path would have here.
    const auto at = [&](const char* name) {
        return platform::path_text((disk / name).make_preferred());
    };
    struct overlap_case {
        const char* name;
        const char* source;
        std::int16_t kind;
        const char* destination;
        std::int16_t add_date;
        bool refused;
    };
    // The copy is the destination plus the source's name: x/docs into x gives x/docs, the source
    // itself, and x/docs/docs into x gives x/docs, which holds the source. With a date added, a
    // copy into x gets a name of its own beside the source, but one into x/docs still lies inside
    // it. x/doc/docs is let through because x/doc only shares its first letters with x/docs and is
    // another folder.
    const overlap_case cases[] = {
        {"the copy is the source", "x/docs", 2, "x", 0, true},
        {"a file item's copy is the file", "x/file.txt", 1, "x", 0, true},
        {"the destination is the source", "x/docs", 2, "x/docs", 1, true},
        {"the destination lies in the source", "x/docs", 2, "x/docs/docs", 1, true},
        {"the source lies in the copy", "x/docs/docs", 2, "x", 0, true},
        {"dated beside the source", "x/docs", 2, "x", 1, false},
        {"a sibling of a common prefix", "x/docs", 2, "x/doc", 0, false},
    };
    for (const overlap_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Item 1 is harmless and item 2 is stored with a harmless destination too, so a refusal
        // must name item 2 and must come from its edit.
        write_task(
            {item(at("x/doc"), 2, at("elsewhere")), item(at(c.source), c.kind, at("elsewhere"))});
        const std::string before = test::file_text(folder / taskstore::task_file_name);
        task_editor& e = native_editor();
        e.load();
        // The destination comes as an edit not yet stored: the save checks what it would write.
        editor_values edited = e.select(2);
        edited.dest1 = at(c.destination);
        edited.add_date1 = c.add_date;
        e.edit(edited);
        const save_result result = e.save();
        EXPECT_EQ(result.saved(), !c.refused);
        if (c.refused) {
            ASSERT_EQ(result.into_sources.size(), 1U);
            EXPECT_EQ(result.into_sources.front().item, 2);
            EXPECT_EQ(result.into_sources.front().destination, 1);
            // The task file still has the old destination, and the edit is kept so that the user
            // can correct it.
            EXPECT_EQ(test::file_text(folder / taskstore::task_file_name), before);
            EXPECT_TRUE(e.modified());
        } else {
            EXPECT_TRUE(result.into_sources.empty());
        }
    }
}

// Where the task files' code page has no place for a character, the save names the item, the
// field and the character instead of failing on the file (1251 under Wine; UTF-8 holds all).
TEST_F(task_editor_test, a_save_names_the_field_and_character_the_code_page_cannot_hold) {
    write_task({item("C:\\Документы", 2, "D:\\"), item("C:\\b", 2, "D:\\")});
    const std::string before = test::file_text(folder / taskstore::task_file_name);
    task_editor& e = editor();
    e.load();
    // The Cyrillic source of item 1 fits code page 1251 and must not be reported; only the Chinese
    // name put on item 2 does not fit.
    editor_values edited = e.select(2);
    edited.dest2 = "E:\\备份";
    e.edit(edited);
    const save_result result = e.save();
    // The branch goes by the system the test runs on, not by the Windows profile given to the
    // editor, because the code page belongs to the system.
    if (platform::native_profile() == platform::platform_profile::windows) {
        // Neither character of the folder's name fits, yet one entry comes back, with the first of
        // them: one is enough to point the user to the field.
        EXPECT_EQ(result.unwritable,
                  (std::vector<unwritable_text>{{2, text_field::destination2, "备"}}));
        EXPECT_FALSE(result.saved());
        EXPECT_EQ(test::file_text(folder / taskstore::task_file_name), before);
    } else {
        EXPECT_TRUE(result.unwritable.empty());
        EXPECT_TRUE(result.saved());
    }
}

TEST_F(task_editor_test, schedule_problems_name_each_item_and_field) {
    struct schedule_case {
        const char* run_date;
        const char* run_time;
        std::vector<schedule_field> fields;
    };
    // 2021 is no leap year, so 29 February is refused though its form is right. An empty date or
    // time is a problem like a malformed one, and 23:59 is the last minute accepted.
    const schedule_case cases[] = {
        {"08.04.2021", "23:59", {}},
        {"08.04.2021", "25:99", {schedule_field::run_time}},
        {"08.04.2021", "", {schedule_field::run_time}},
        {"", "10:30", {schedule_field::run_date}},
        {"29.02.2021", "10:30", {schedule_field::run_date}},
        {"xx", "x", {schedule_field::run_date, schedule_field::run_time}},
    };
    for (const schedule_case& c : cases) {
        // Item 1 can run in every case, so each problem found must carry the number 2.
        write_task({scheduled("C:\\ok", "08.04.2021", "10:30"),
                    scheduled("C:\\b", c.run_date, c.run_time)},
                   2);
        task_editor& e = editor();
        e.load();
        std::vector<schedule_problem> expected;
        for (const schedule_field field : c.fields) {
            expected.push_back({2, field});
        }
        EXPECT_EQ(e.schedule_problems(), expected) << c.run_date << ' ' << c.run_time;
    }
}

TEST_F(task_editor_test, clashing_copy_paths_are_found_with_the_kept_edits) {
    write_task({item("C:\\Home\\Docs", 2, "D:\\Backup\\"), item("C:\\Work\\Docs", 2, "E:\\")});
    task_editor& e = editor();
    e.load();
    // The sources share the name Docs but go to D:\Backup\Docs and E:\Docs, so nothing clashes
    // yet.
    EXPECT_TRUE(e.copy_path_clashes().empty());
    editor_values edited = e.select(2);
    // Left without its closing backslash on purpose: it must still give D:\Backup\Docs and so meet
    // item 1's copy. No save is made, so the check has to count the edit.
    edited.dest1 = "D:\\Backup";
    e.edit(edited);
    EXPECT_EQ(e.copy_path_clashes(), (std::vector<copy_path_clash>{{1, 2, "D:\\Backup\\Docs"}}));
}

TEST_F(task_editor_test, run_now_starts_the_second_destination_when_the_first_cannot_start) {
    task_item both = item("C:\\Docs", 2, "D:\\Backup\\");
    both.dest2 = "E:\\";
    write_task({both});
    // The starter refuses destination 1, asked for first, and accepts destination 2.
    first_start_fails failing(folder.path());
    task_editor& e = editor(failing);
    e.load();
    e.select(1);
    const run_result result = e.run_selected();
    // One job got through, so the run counts as started; the destination that failed is told
    // beside it in not_started, with its path as the user typed it.
    EXPECT_EQ(result.outcome, run_outcome::started);
    ASSERT_EQ(result.not_started.size(), 1U);
    EXPECT_EQ(result.not_started[0].destination, 1);
    EXPECT_EQ(result.not_started[0].path, "D:\\Backup\\");
    EXPECT_FALSE(result.not_started[0].reason.english.empty());
    ASSERT_EQ(failing.jobs.jobs.size(), 1U);
    EXPECT_EQ(failing.jobs.jobs[0].job.destination, 2);
    // The destination's number stays 2 although it is the first job to reach the fake.
    EXPECT_EQ(failing.jobs.jobs[0].job.copy_path, "E:\\Docs");
}

TEST_F(task_editor_test, run_now_uses_the_item_as_saved_and_changes_nothing) {
    write_task({item("C:\\Docs", 2, "D:\\Backup\\")});
    task_editor& e = editor();
    EXPECT_EQ(e.load(), load_outcome::items);
    // The load selected nothing, so there is no item to run even though the task has one.
    EXPECT_EQ(e.run_selected().outcome, run_outcome::no_selection);
    editor_values edited = e.select(1);
    edited.dest1 = "X:\\";
    e.edit(edited);
    // Taken after the edit, so the comparison at the end shows that running did not store the edit
    // on the way.
    const task_table before = e.table();
    EXPECT_TRUE(e.run_selected().not_started.empty());
    ASSERT_EQ(starter.jobs.size(), 1U);
    EXPECT_EQ(starter.jobs[0].job.copy_path, "D:\\Backup\\Docs");
    EXPECT_EQ(e.table(), before);

    task_editor& empty = editor();
    // Removed before the load, so the new editor has no items. Nothing is selected either, and
    // having no items is the answer that wins.
    std::filesystem::remove(folder / taskstore::task_file_name);
    empty.load();
    EXPECT_EQ(empty.run_selected().outcome, run_outcome::no_items);
}

TEST_F(task_editor_test, run_now_links_to_the_newest_recorded_copy_where_its_folder_links) {
    const std::filesystem::path backup = folder / "backup";
    // Yesterday's dated copy by the fixture's clock; both destinations get one, so that only the
    // option can make them differ.
    const std::filesystem::path earlier = backup / "Docs_07.04.2021";
    std::filesystem::create_directories(earlier);
    task_item docs = item(platform::path_text(folder / "Docs"), 2, platform::path_text(backup));
    docs.add_date1 = 1;
    docs.dest2 = platform::path_text(folder / "other");
    docs.add_date2 = 1;
    std::filesystem::create_directories(folder / "Docs");
    std::filesystem::create_directories(folder / "other" / "Docs_07.04.2021");
    write_task({docs});
    // Each row gives the item, the destination and the path of a copy; this is where the editor
    // finds the copy to link to.
    ASSERT_TRUE(taskstore::write_ledger(
        folder.path(), {{1, 1, platform::path_text(earlier)},
                        {1, 2, platform::path_text(folder / "other" / "Docs_07.04.2021")}}));
    taskstore::options linked;
    // Names the first destination's folder only, so the second has a recorded copy but no leave to
    // link to it.
    linked.set_all("link_unchanged", {platform::path_text(backup)});
    ASSERT_TRUE(taskstore::write_options(folder.path(), linked));
    // These folders are really on this system's disk, so their paths must be resolved by its own
    // rules and not by the fixed Windows ones.
    task_editor& e = native_editor();
    e.load();
    e.select(1);
    EXPECT_TRUE(e.run_selected().not_started.empty());
    ASSERT_EQ(starter.jobs.size(), 2U);
    EXPECT_EQ(starter.jobs[0].job.link_from, platform::path_text(earlier));
    EXPECT_EQ(starter.jobs[1].job.link_from, "") << "a folder that does not link";
}

TEST_F(task_editor_test, run_now_refuses_a_source_that_is_not_an_absolute_path) {
    // To 7-Zip an argument that starts with a dash is a switch, so on its command line this source
    // would not be read as a file's name.
    task_item relative = item("-sdel", 1, "D:\\Backup\\");
    relative.arc_on1 = 1;
    relative.arc_cmd1 = "C:\\Program Files\\7-Zip\\7z.exe a";
    write_task({relative});
    task_editor& e = editor();
    e.load();
    e.select(1);
    const run_result result = e.run_selected();
    // The refusal is told per destination, like a start that failed, and the empty job list below
    // shows that the starter was never asked.
    ASSERT_EQ(result.not_started.size(), 1U);
    EXPECT_EQ(result.not_started[0].destination, 1);
    EXPECT_EQ(result.not_started[0].reason.kind, jobs::reason_kind::source_not_absolute);
    EXPECT_EQ(result.not_started[0].reason.field("source"), "-sdel");
    EXPECT_TRUE(starter.jobs.empty());
}

// Monitor moves run dates on behind the editor's back: as it does after a copy, it rewrites
// settings.ini from its own table.
void monitor_moves_dates(const std::filesystem::path& folder, const task_table& loaded,
                         const std::vector<std::pair<int, std::string>>& dates) {
    // A copy of what was loaded, so only the named dates change and the rest of settings.ini is
    // written back as it was. An item that is not in the list keeps its date.
    task_table moved = loaded;
    for (const auto& [k, date] : dates) {
        moved.item(k).run_date = date;
    }
    ASSERT_TRUE(taskstore::write_settings(folder, moved).ok());
}

TEST_F(task_editor_test, a_save_writes_the_dates_monitor_wrote_unless_the_user_changed_that_date) {
    // Three items with one schedule: the first stays untouched, the second gets a new time and the
    // third a new date, so each shows a different mix of the user's and Monitor's values.
    write_task({scheduled("C:\\a", "09.04.2021", "10:30"),
                scheduled("C:\\b", "09.04.2021", "10:30"),
                scheduled("C:\\c", "09.04.2021", "10:30")},
               2);
    task_editor& e = editor();
    ASSERT_EQ(e.load(), load_outcome::items);
    editor_values second = e.select(2);
    second.run_time = "11:45";
    e.edit(second);
    editor_values third = e.select(3);
    third.run_date = "30.04.2021";
    e.edit(third);
    // Built from the files and not from the editor, so Monitor's rewrite knows nothing of the two
    // waiting edits.
    monitor_moves_dates(folder.path(), on_disk(),
                        {{1, "10.04.2021"}, {2, "10.04.2021"}, {3, "10.04.2021"}});

    ASSERT_TRUE(e.save().saved());
    const task_table saved = on_disk();
    EXPECT_EQ(saved.item(1).run_date, "10.04.2021");
    // Item 2 is merged field by field: Monitor's date goes with the user's time. Writing the date
    // from the load, 09.04.2021, would undo what Monitor did.
    EXPECT_EQ(saved.item(2).run_date, "10.04.2021");
    EXPECT_EQ(saved.item(2).run_time, "11:45");
    EXPECT_EQ(saved.item(3).run_date, "30.04.2021");
    EXPECT_EQ(e.shown(2).run_date, "10.04.2021") << "the editor shows what it saved";
}

TEST_F(task_editor_test, the_editor_follows_the_dates_monitor_writes_until_the_user_edits_one) {
    write_task(
        {scheduled("C:\\a", "09.04.2021", "10:30"), scheduled("C:\\b", "09.04.2021", "10:30")}, 2);
    task_editor& e = editor();
    ASSERT_EQ(e.load(), load_outcome::items);
    e.select(1);
    // The answer lists the items whose shown date was changed by this call, so an empty list means
    // there is nothing to redraw.
    EXPECT_EQ(e.follow_written_dates(), std::vector<int>{}) << "nothing moved since the load";

    monitor_moves_dates(folder.path(), on_disk(), {{1, "10.04.2021"}});
    // Item 2's date was not moved on, so it is not listed.
    EXPECT_EQ(e.follow_written_dates(), std::vector<int>{1});
    EXPECT_EQ(e.shown(1).run_date, "10.04.2021");
    EXPECT_FALSE(e.modified()) << "a date Monitor wrote is no edit of the user's";

    // Item 1's time and item 2's date edited: item 1 still follows, keeping its new time.
    editor_values first = e.shown(1);
    first.run_time = "11:45";
    e.edit(first);
    // Item 2 stays selected from here on, which the later edit of it needs.
    editor_values second = e.select(2);
    second.run_date = "30.04.2021";
    e.edit(second);
    monitor_moves_dates(folder.path(), on_disk(), {{1, "11.04.2021"}, {2, "10.04.2021"}});
    // Both dates moved in the file, but item 2 shows the user's 30.04.2021, so only item 1 is
    // listed.
    EXPECT_EQ(e.follow_written_dates(), std::vector<int>{1});
    EXPECT_EQ(e.shown(1).run_date, "11.04.2021");
    EXPECT_EQ(e.shown(1).run_time, "11:45");
    EXPECT_EQ(e.shown(2).run_date, "30.04.2021");
    EXPECT_TRUE(e.modified());

    // Typed back to the date it was read with, item 2's date is Monitor's again.
    second.run_date = "09.04.2021";
    e.edit(second);
    monitor_moves_dates(folder.path(), on_disk(), {{2, "12.04.2021"}});
    EXPECT_EQ(e.follow_written_dates(), std::vector<int>{2});
    EXPECT_EQ(e.shown(2).run_date, "12.04.2021");
}

// The journal tells the status line each destination's last copy, found by the item's source.
TEST_F(task_editor_test, the_status_line_shows_each_destinations_last_copy_from_the_journal) {
    // Item 1 has two destinations and item 2 has one, so the number of status lines must follow
    // the selected item.
    task_item both = item("C:\\Docs", 2, "D:\\Backup\\");
    both.dest2 = "E:\\";
    write_task({both, item("C:\\Other", 2, "D:\\")});
    // The journal shares the fixture's clock, which is why each line expected below reads
    // 08.04.2021 09:05.
    const taskstore::run_journal journal(folder.path(), clock);
    using taskstore::journal_event;
    // Written as the runner journals its outcome, read back in Russian from the kind and fields.
    jobs::job_outcome full;
    full.job.item = 1;
    full.job.destination = 1;
    full.job.source = "C:\\Docs";
    full.job.copy_path = "D:\\Backup\\Docs";
    full.reason = {jobs::reason_kind::staging_refused,
                   {{"folder", "D:\\Backup\\"},
                    {"staging", ".tu-0a1b2c3d"},
                    {"cause", "no-room"},
                    {"error", "error 112"}},
                   "the destination folder D:\\Backup\\ is on a full disk (error 112)"};
    journal.write_all(taskstore::outcome_entries(full));
    journal.write({journal_event::job_succeeded, 2, 1, "C:\\Other", "D:\\Other", "took 1 s"});
    // Comes after the failure for the same item and destination but tells of no outcome, so it
    // must not hide the error shown for copy 1.
    journal.write({journal_event::copy_recorded, 1, 1, "C:\\Docs", "D:\\Backup\\Docs", {}});
    task_editor& e = editor();
    e.load();
    EXPECT_TRUE(e.last_copies().lines.empty()) << "nothing is selected";
    e.select(1);
    const last_copies_view first = e.last_copies();
    // Destination 2 has no entry in the journal and says so instead of being left out, so the
    // lines keep their numbers.
    EXPECT_EQ(first.lines,
              (std::vector<std::string>{
                  "Копия 1: 08.04.2021 09:05 — ошибка: на диске папки хранилища «D:\\Backup\\» "
                  "нет места",
                  "Копия 2: нет копий"}));
    EXPECT_EQ(first.lines[0],
              "Копия 1: 08.04.2021 09:05 — ошибка: " + taskstore::reason_text(full.reason));
    // One failed destination is enough to mark the whole view as failed.
    EXPECT_TRUE(first.failed);
    e.select(2);
    EXPECT_EQ(e.last_copies().lines,
              std::vector<std::string>{"Копия 1: 08.04.2021 09:05 — успешно"});
    EXPECT_FALSE(e.last_copies().failed);
    // A copy stopped on request is its last one, told as such and not as a failure.
    jobs::job_outcome stopped;
    stopped.job.item = 2;
    stopped.job.destination = 1;
    stopped.job.source = "C:\\Other";
    stopped.job.copy_path = "D:\\Other";
    stopped.state = jobs::job_state::stopped;
    // Written after the load and read without another one, so last_copies() goes back to the
    // journal at each call. The entry shows the same minute as the success before it, so the later
    // entry has to win by its place.
    journal.write_all(taskstore::outcome_entries(stopped));
    EXPECT_EQ(e.last_copies().lines,
              std::vector<std::string>{"Копия 1: 08.04.2021 09:05 — остановлена"});
    EXPECT_FALSE(e.last_copies().failed);
}

// A console rar's archive, as Monitor names it, is the item's copy here too; run now, the item's
// archive takes the same name.
TEST_F(task_editor_test, the_editor_names_and_finds_archives_as_monitor_does) {
    // With a date and an archiver set, the copy's name is Docs, then the date, then .rar, which
    // follows from the rar.exe in the command.
    task_item archived = item("C:\\Docs", 2, "D:\\Backup\\");
    archived.add_date1 = 1;
    archived.arc_on1 = 1;
    archived.arc_cmd1 = "C:\\Tools\\rar.exe a";
    write_task({archived});
    const taskstore::run_journal journal(folder.path(), clock);
    // Dated 7 April while the clock says the 8th: the archive must be known as this item's copy
    // whatever day its name carries.
    journal.write({taskstore::journal_event::job_succeeded, 1, 1, "C:\\Docs",
                   "D:\\Backup\\Docs_07.04.2021.rar", "took 1 s"});
    task_editor& e = editor();
    e.load();
    e.select(1);
    EXPECT_EQ(e.last_copies().lines,
              std::vector<std::string>{"Копия 1: 08.04.2021 09:05 — успешно"});
    e.run_selected();
    ASSERT_EQ(starter.jobs.size(), 1U);
    // The new archive takes the clock's date, not that of the copy in the journal.
    EXPECT_EQ(starter.jobs[0].job.copy_path, "D:\\Backup\\Docs_08.04.2021.rar");
}

#ifndef _WIN32
// The real runner, beside this test, tells the journal; the editor reads it back once it ended.
TEST_F(task_editor_test, run_now_with_an_archiver_that_does_not_exist_is_told_as_not_started) {
    const test::temp_folder disk;
    std::filesystem::create_directories(disk / "docs");
    std::filesystem::create_directories(disk / "b1");
    task_item archived = item((disk / "docs").string(), 2, (disk / "b1").string());
    archived.arc_on1 = 1;
    archived.arc_cmd1 = (disk / "no-such-archiver").string() + " a";
    write_task({archived});
    // Starts a real process, so it is declared before the editor that uses it and outlives it.
    jobs::system_job_starter real(folder.path());
    task_editor e(editor_services{folder.path(), clock, real, platform::platform_profile::posix});
    e.load();
    e.select(1);
    // The runner itself could be started, so nothing is reported here; the archiver is missed only
    // later, inside the runner, and told through the journal.
    EXPECT_TRUE(e.run_selected().not_started.empty());
    // The outcome is written by another process, so reading the journal before it ends could find
    // no line yet.
    ASSERT_TRUE(test::eventually([&] { return !e.run_now_running(); }));
    const last_copies_view view = e.last_copies();
    ASSERT_EQ(view.lines.size(), 1U);
    // Only parts of the line are compared: its start, the words for a copy that was not begun, and
    // the program's name. The time of a real run cannot be known beforehand.
    EXPECT_TRUE(view.lines[0].starts_with("Копия 1: ")) << view.lines[0];
    EXPECT_NE(view.lines[0].find("не начата: "), std::string::npos) << view.lines[0];
    EXPECT_NE(view.lines[0].find("no-such-archiver"), std::string::npos) << view.lines[0];
    EXPECT_TRUE(view.failed);
    // A job that never began must leave nothing in the destination, not even a staging folder.
    EXPECT_TRUE(std::filesystem::is_empty(disk / "b1"));
}
#endif

} // namespace
} // namespace telmaris::config
