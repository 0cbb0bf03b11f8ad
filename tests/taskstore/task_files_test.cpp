/*
 * Checks the reading and writing of the three task files: the writers' texts, the all-or-nothing
 * save, and the two loaders, load_task for the runner and load_task_for_editor for the editor.
 * Both read task.ini first, then settings.ini, then arc.ini, and fill the table as they go, so a
 * load that throws leaves behind what it had read. They differ in two ways: the runner checks and
 * normalises dates and reads settings even for 0 items, while the editor keeps dates as typed and
 * stops at a count of 0. Sample tables are numbered so that a value landing in the wrong item or
 * field shows up.
 */
#include "platform/file_ops.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"
#include "tests/support/temp_folder.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace telmaris::taskstore {
namespace {

// Values vary with n but stay valid for 1 to 30. The day is n % 9 + 1, so it is 1 to 9 and the
// leading 0 always makes two digits: item 1 gets 02.04.2021, item 9 gets 01.04.2021. Frequency
// runs from -1 to 9, and keep2 falls from 30 to 1 as keep1 rises. Every third item has an empty
// dest2. The quotes and Cyrillic letters inside the paths test quoting and the code page.
task_item sample_item(int n) {
    task_item item;
    const std::string tag = std::to_string(n);
    item.source = "C:\\Документы \"" + tag + "\"\\отчёт";
    item.kind = static_cast<std::int16_t>(n % 2 + 1);
    item.dest1 = "D:\\Архив\\" + tag;
    item.add_date1 = 1;
    item.dest2 = n % 3 == 0 ? "" : "E:\\копии " + tag + "\\";
    item.add_date2 = static_cast<std::int16_t>(n % 2);
    item.frequency = static_cast<std::int16_t>(n % 11 - 1);
    item.run_date = "0" + std::to_string(n % 9 + 1) + ".04.2021";
    item.run_time = "09:0" + std::to_string(n % 10);
    item.keep_all1 = static_cast<std::int16_t>(n % 2);
    item.keep_all2 = 0;
    item.keep1 = static_cast<std::int16_t>(n);
    item.keep2 = static_cast<std::int16_t>(31 - n);
    item.made1 = static_cast<std::int16_t>(n / 2);
    item.made2 = -1;
    item.arc_cmd1 = "C:\\Program Files\\7-Zip\\7z.exe a -mx=9 \"x\"";
    item.arc_on1 = static_cast<std::int16_t>(n % 2);
    item.arc_cmd2 = "";
    item.arc_on2 = 0;
    return item;
}

// Mode 2 makes the runner parse the run dates, so a round trip covers them too. invisible is set
// to 1 so that a load that skipped settings.ini can be told from one that read it.
task_table sample_table(int count) {
    task_table table;
    table.kolvo = static_cast<std::int16_t>(count);
    table.invisible = 1;
    table.mode = 2;
    for (int j = 1; j <= count; ++j) {
        table.item(j) = sample_item(j);
    }
    return table;
}

// Binary mode keeps \r\n and lone \n as given on every platform. The stream is a temporary, so the
// file is closed when the statement ends and a loader can read it at once.
void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A writer's text as the file holds it, in the system's code page.
void write_text(const std::filesystem::path& path, const std::string& utf8) {
    write(path, platform::to_file_code_page(utf8).value());
}

// Line ends come back as they stand in the file; the checks that count \r and \n depend on it.
std::string read(const std::filesystem::path& path) {
    return platform::read_text_file(path).text;
}

// Counts line ends, so a last line without one would not be counted.
std::size_t line_count(const std::filesystem::path& path) {
    const std::string text = read(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The three files written straight from the writers' texts, for tables save_task_files would
// delete instead (no items).
void write_texts(const std::filesystem::path& folder, const task_table& table) {
    write_text(folder / task_file_name, task_file_text(table));
    write_text(folder / settings_file_name, settings_file_text(table));
    write_text(folder / arc_file_name, arc_file_text(table));
}

// googletest builds a new fixture for each test, so no test sees another's files.
class task_files : public ::testing::Test {
protected:
    test::temp_folder folder;
};

// 30 is the most items a table holds. For 0 items the texts are written directly, because a save
// would delete the files.
TEST_F(task_files, round_trip_through_both_loaders_keeps_every_field) {
    for (const int count : {0, 1, 2, 30}) {
        SCOPED_TRACE(std::to_string(count) + " items");
        const task_table saved = sample_table(count);
        if (count == 0) {
            write_texts(folder.path(), saved);
        } else {
            ASSERT_TRUE(save_task_files(folder.path(), saved).ok());
        }

        task_table editor;
        std::vector<std::string> sources;
        // The callback gets each source in item order while the file is being read. Items count
        // from 1 and the vector from 0, hence the j - 1 below.
        load_task_for_editor(folder.path(), editor,
                             [&](const std::string& source) { sources.push_back(source); });
        task_table runner;
        load_task(folder.path(), runner);

        if (count == 0) {
            // The editor stops at the count; the runner still reads the task's settings.
            EXPECT_EQ(editor, task_table{});
            EXPECT_EQ(runner.invisible, 1);
        } else {
            EXPECT_EQ(editor, saved);
            EXPECT_EQ(runner, saved);
        }
        ASSERT_EQ(sources.size(), static_cast<std::size_t>(count));
        for (int j = 1; j <= count; ++j) {
            EXPECT_EQ(sources[static_cast<std::size_t>(j - 1)], saved.item(j).source);
        }
    }
}

// task.ini has the count line and 7 lines for each item, 1 + 2 * 7 = 15. settings.ini has two
// lines for the whole task and 10 for each item, 2 + 2 * 10 = 22. arc.ini has only the items'
// blocks, 2 * 5 = 10.
TEST_F(task_files, two_items_give_15_22_and_10_crlf_lines) {
    ASSERT_TRUE(save_task_files(folder.path(), sample_table(2)).ok());
    EXPECT_EQ(line_count(folder / task_file_name), 15u);
    EXPECT_EQ(line_count(folder / settings_file_name), 22u);
    EXPECT_EQ(line_count(folder / arc_file_name), 10u);
    const std::string task = read(folder / task_file_name);
    // The 26 characters are 3 for the count line, 21 for the quoted separator and 2 for its line
    // end.
    EXPECT_EQ(task.substr(0, 26), "2\r\n\"---------1---------\"\r\n");
    EXPECT_EQ(std::count(task.begin(), task.end(), '\r'), 15);
}

// Only task.ini loses its \r. The other two keep theirs, so one load meets both kinds of line end.
TEST_F(task_files, files_with_lf_line_ends_load_the_same) {
    const task_table saved = sample_table(2);
    std::string task = task_file_text(saved);
    std::erase(task, '\r');
    write_text(folder / task_file_name, task);
    write_text(folder / settings_file_name, settings_file_text(saved));
    write_text(folder / arc_file_name, arc_file_text(saved));
    task_table loaded;
    load_task(folder.path(), loaded);
    EXPECT_EQ(loaded, saved);
}

// Deleting counts as a successful save. A later load then fails as for a folder that never had a
// task, not as an empty one.
TEST_F(task_files, saving_no_items_deletes_the_three_files) {
    ASSERT_TRUE(save_task_files(folder.path(), sample_table(2)).ok());
    EXPECT_TRUE(save_task_files(folder.path(), task_table{}).ok());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    task_table table;
    EXPECT_THROW(load_task(folder.path(), table), file_not_found);
}

// The count and the date are both kept in settings.ini, so the runner can record a run without
// touching the other files.
TEST_F(task_files, write_settings_replaces_only_settings_ini) {
    task_table table = sample_table(2);
    ASSERT_TRUE(save_task_files(folder.path(), table).ok());
    const std::string task_before = read(folder / task_file_name);
    table.item(2).made1 = 7;
    table.item(2).run_date = "10.04.2021";
    ASSERT_TRUE(write_settings(folder.path(), table).ok());
    EXPECT_EQ(read(folder / task_file_name), task_before);
    task_table loaded;
    load_task(folder.path(), loaded);
    EXPECT_EQ(loaded.item(2).made1, 7);
    EXPECT_EQ(loaded.item(2).run_date, "10.04.2021");
}

#ifndef _WIN32
// A write that cannot finish leaves the old file whole and names it.
TEST_F(task_files, a_failed_write_keeps_the_old_file_and_reports_it) {
    // The old files hold one item and the new ones would hold three, so even a single replaced
    // file would differ from the text kept here.
    ASSERT_TRUE(save_task_files(folder.path(), sample_table(1)).ok());
    const std::string task_before = read(folder / task_file_name);
    const std::string settings_before = read(folder / settings_file_name);
    const std::string arc_before = read(folder / arc_file_name);

    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // The signal sent for passing the size limit would otherwise end the test run instead of
    // letting the write fail.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 64; // every one of the three new files is longer
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Both reports are collected under the limit and checked after it is lifted. An ASSERT between
    // here and the restore could return with the limit still in force.
    const write_report report = save_task_files(folder.path(), sample_table(3));
    const write_report settings_report = write_settings(folder.path(), sample_table(3));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(report.failed_files,
              (std::vector<std::string>{task_file_name, arc_file_name, settings_file_name}));
    EXPECT_EQ(settings_report.failed_files, std::vector<std::string>{settings_file_name});
    EXPECT_EQ(read(folder / task_file_name), task_before);
    EXPECT_EQ(read(folder / settings_file_name), settings_before);
    EXPECT_EQ(read(folder / arc_file_name), arc_before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              3)
        << "no temporary file may stay behind";
}
#else
// A text the code page cannot hold exactly is a write that cannot finish: the old files stay
// whole and the failed ones are named. No code page the tests run at has this character.
TEST_F(task_files, a_failed_write_keeps_the_old_file_and_reports_it) {
    ASSERT_TRUE(save_task_files(folder.path(), sample_table(1)).ok());
    const std::string task_before = read(folder / task_file_name);
    const std::string settings_before = read(folder / settings_file_name);
    const std::string arc_before = read(folder / arc_file_name);

    task_table unwritable = sample_table(3);
    // Each of these fields goes to a different file: dest1 to task.ini, run_time to settings.ini
    // and arc_cmd1 to arc.ini. That way all three fail. Item 2 is spoilt, not item 1, so the text
    // before it is fine.
    unwritable.item(2).dest1 += "中";
    unwritable.item(2).run_time += "中";
    unwritable.item(2).arc_cmd1 += "中";
    const write_report report = save_task_files(folder.path(), unwritable);
    const write_report settings_report = write_settings(folder.path(), unwritable);

    EXPECT_EQ(report.failed_files,
              (std::vector<std::string>{task_file_name, arc_file_name, settings_file_name}));
    EXPECT_EQ(settings_report.failed_files, std::vector<std::string>{settings_file_name});
    EXPECT_EQ(read(folder / task_file_name), task_before);
    EXPECT_EQ(read(folder / settings_file_name), settings_before);
    EXPECT_EQ(read(folder / arc_file_name), arc_before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              3)
        << "no temporary file may stay behind";
}
#endif

// Two of the three files could be written, but a new task.ini beside an old arc.ini would describe
// different items. The save therefore replaces all of them or none.
TEST_F(task_files, one_file_that_cannot_be_written_keeps_all_three_old_ones) {
    ASSERT_TRUE(save_task_files(folder.path(), sample_table(2)).ok());
    const std::string task_before = read(folder / task_file_name);
    const std::string settings_before = read(folder / settings_file_name);
    std::filesystem::remove(folder / arc_file_name);
    // A folder with the file's name cannot be replaced by a file, which makes just this one write
    // fail.
    std::filesystem::create_directory(folder / arc_file_name);

    const write_report report = save_task_files(folder.path(), sample_table(1));
    // The report names the file that failed, not every file left old: task.ini and settings.ini
    // were not replaced either, and are not listed.
    EXPECT_EQ(report.failed_files, std::vector<std::string>{arc_file_name});
    EXPECT_EQ(read(folder / task_file_name), task_before);
    EXPECT_EQ(read(folder / settings_file_name), settings_before);
    // The three entries are the two old files and the folder standing in for arc.ini.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              3);
}

// line_text is the date as written to settings.ini, loaded is what the runner's table holds
// afterwards.
struct date_case {
    const char* line_text;
    const char* loaded;
};

TEST_F(task_files, the_runner_parses_run_dates_with_carry_over_in_mode_2) {
    const date_case cases[] = {
        {"31.04.2021", "01.05.2021"},          {"00.03.2021", "28.02.2021"},
        {"29.02.2024", "29.02.2024"},          {"29.02.2021", "01.03.2021"},
        {"08.13.2021", "08.01.2022"},          {"08.04.2021", "08.04.2021"},
        {"08.04.2021 trailing", "08.04.2021"},
    };
    for (const date_case& c : cases) {
        SCOPED_TRACE(c.line_text);
        task_table table = sample_table(1);
        table.item(1).run_date = c.line_text;
        write_texts(folder.path(), table);
        task_table loaded;
        load_task(folder.path(), loaded);
        EXPECT_EQ(loaded.item(1).run_date, c.loaded);
    }
}

// Carrying over needs the full dd.mm.yyyy shape first: a one-digit day or month, a two-digit year
// or a sign among the digits is refused. 00.00.0000 has the shape but is refused too, although a
// day of 00 alone is carried over.
TEST_F(task_files, in_mode_2_a_date_that_is_not_one_fails_the_load) {
    for (const char* bad :
         {"8.04.2021", "08.4.2021", "", "ab.cd.efgh", "08.04.21", "00.00.0000", "08.04.-202"}) {
        SCOPED_TRACE(bad);
        task_table table = sample_table(2);
        // The bad date is in item 2, so the test can show that item 1 was filled before the
        // failure and is not rolled back.
        table.item(2).run_date = bad;
        write_texts(folder.path(), table);
        task_table loaded;
        EXPECT_THROW(load_task(folder.path(), loaded), malformed_line);
        EXPECT_EQ(loaded.item(1).run_date, table.item(1).run_date) << "item 1 stays loaded";
        EXPECT_EQ(loaded.item(1).arc_cmd1, "") << "arc.ini is never reached";
    }
}

// Outside mode 2 the date and time lines are passed over: their text is not checked, and the table
// keeps what it had. The other settings are still read, as keep1 shows.
TEST_F(task_files, outside_mode_2_the_runner_keeps_its_run_dates_and_times) {
    task_table table = sample_table(1);
    write_texts(folder.path(), table);
    task_table loaded;
    load_task(folder.path(), loaded);

    table.mode = 1;
    table.item(1).run_date = "not a date";
    table.item(1).run_time = "?";
    table.item(1).keep1 = 9;
    write_texts(folder.path(), table);
    // The same table is loaded a second time on purpose. Only a table that already holds a date
    // can show that it was kept; the fresh one further down ends with empty strings.
    load_task(folder.path(), loaded);
    EXPECT_EQ(loaded.item(1).run_date, sample_item(1).run_date);
    EXPECT_EQ(loaded.item(1).run_time, sample_item(1).run_time);
    EXPECT_EQ(loaded.item(1).keep1, 9);

    task_table fresh;
    load_task(folder.path(), fresh);
    EXPECT_EQ(fresh.item(1).run_date, "");
    EXPECT_EQ(fresh.item(1).run_time, "");
}

// The table is in mode 2, where the runner would refuse 8.4.21. The editor must show the user's
// text as it is, so it can be corrected.
TEST_F(task_files, the_editor_keeps_dates_and_times_as_typed) {
    task_table table = sample_table(1);
    table.item(1).run_date = "8.4.21";
    table.item(1).run_time = "9:5";
    write_texts(folder.path(), table);
    task_table loaded;
    load_task_for_editor(folder.path(), loaded, {});
    EXPECT_EQ(loaded.item(1).run_date, "8.4.21");
    EXPECT_EQ(loaded.item(1).run_time, "9:5");
}

// With 0 items the editor is done after the first line. The runner goes on to settings.ini and
// misses it.
TEST_F(task_files, a_count_of_0_needs_the_other_files_only_for_the_runner) {
    write(folder / task_file_name, "0\r\n");
    task_table editor;
    EXPECT_NO_THROW(load_task_for_editor(folder.path(), editor, {}));
    task_table runner;
    EXPECT_THROW(load_task(folder.path(), runner), file_not_found);
}

// Files are removed in the reverse of the reading order, so each load stops one file earlier than
// the one before. The first has the settings but no archive commands, the second has only the
// items of task.ini, and the last finds nothing. Each load gets a new table, so no value can be
// left over from an earlier one.
TEST_F(task_files, a_missing_file_is_file_not_found_and_what_was_read_stays) {
    const task_table saved = sample_table(2);
    ASSERT_TRUE(save_task_files(folder.path(), saved).ok());

    std::filesystem::remove(folder / arc_file_name);
    task_table runner;
    EXPECT_THROW(load_task(folder.path(), runner), file_not_found);
    EXPECT_EQ(runner.item(2).keep2, saved.item(2).keep2);
    EXPECT_EQ(runner.item(2).arc_cmd1, "");

    std::filesystem::remove(folder / settings_file_name);
    task_table editor;
    std::vector<std::string> sources;
    EXPECT_THROW(load_task_for_editor(folder.path(), editor,
                                      [&](const std::string& s) { sources.push_back(s); }),
                 file_not_found);
    EXPECT_EQ(sources.size(), 2u);
    EXPECT_EQ(editor.item(2).dest1, saved.item(2).dest1);
    EXPECT_EQ(editor.item(1).keep1, 0);

    std::filesystem::remove(folder / task_file_name);
    task_table none;
    EXPECT_THROW(load_task(folder.path(), none), file_not_found);
}

TEST_F(task_files, a_count_above_30_fails_at_item_31_after_reading_30) {
    task_table table = sample_table(30);
    std::string task = task_file_text(table);
    // The count 30 takes two characters, which become 31.
    task.replace(0, 2, "31");
    // substr(3) skips the count line of the one-item text, "1\r\n". The file really holds 31
    // blocks, so the failure comes from the limit and not from the file ending early.
    task += task_file_text(sample_table(1)).substr(3); // a 31st block
    write_text(folder / task_file_name, task);
    // Were this file read, invisible would become 5, so the 0 checked below shows that the load
    // stopped before it.
    write(folder / settings_file_name, "5\r\n5\r\n");
    task_table loaded;
    EXPECT_THROW(load_task(folder.path(), loaded), too_many_items);
    // The count stays at what the table can hold, not at the 31 in the file, so a loop up to kolvo
    // stays within the items.
    EXPECT_EQ(loaded.kolvo, 30);
    EXPECT_EQ(loaded.item(30).source, table.item(30).source);
    EXPECT_EQ(loaded.invisible, 0) << "settings.ini is never reached";

    task_table editor;
    EXPECT_THROW(load_task_for_editor(folder.path(), editor, {}), too_many_items);
}

// A count above the blocks the file holds leaves as many items in use as it gave.
TEST_F(task_files, a_task_ini_that_ends_early_keeps_the_items_it_gave) {
    std::string task = task_file_text(sample_table(2));
    task.replace(0, 1, "3");
    // The third block stops after its source. That is enough for the item to be in use and for its
    // source to be passed to the callback, so both give 3.
    write(folder / task_file_name, task + "\"---------3---------\"\r\n\"/third\"\r\n");
    task_table editor;
    std::vector<std::string> sources;
    EXPECT_THROW(load_task_for_editor(folder.path(), editor,
                                      [&](const std::string& s) { sources.push_back(s); }),
                 ended_early);
    EXPECT_EQ(editor.kolvo, 3);
    EXPECT_EQ(sources.size(), 3u);
    // Now the count is still 3 but the third block is missing altogether, so only 2 items are in
    // use.
    write(folder / task_file_name, task);
    task_table runner;
    EXPECT_THROW(load_task(folder.path(), runner), ended_early);
    EXPECT_EQ(runner.kolvo, 2);
}

// Texts for the three files and the failure expected from both loaders. With any, the check asks
// only for task_file_error, because EXPECT_THROW also accepts derived types.
struct bad_file_case {
    const char* name;
    std::string task;
    std::string settings;
    std::string arc;
    enum { ended, malformed, any } kind;
};

// Bad input of every sort gets a failure kind, never a crash or a hang.
TEST_F(task_files, bad_files_fail_with_their_kind) {
    const task_table two = sample_table(2);
    const std::string task = task_file_text(two);
    const std::string settings = settings_file_text(two);
    const std::string arc = arc_file_text(two);
    std::string no_separators = task;
    for (const char* separator : {"\"---------1---------\"\r\n", "\"---------2---------\"\r\n"}) {
        // erase throws if find came back empty-handed, so a changed separator format fails the
        // test here and cannot pass unnoticed as an undamaged text.
        no_separators.erase(no_separators.find(separator), std::string(separator).size());
    }
    // The length is given because the bytes include a zero, at which a plain literal would end.
    const std::string garbage("\x01\xff\x00\"\xfe\n\x7f\r\r\n\x80", 12);
    // The cases pin down where a failure is noticed. 32768 is one above what a 16-bit count can
    // hold. 1e9 is refused as a number, not read as 1, which would end early instead. A count of
    // 31 with two blocks ends early, because the limit is checked only when item 31 is reached.
    // The garbage case begins with a count of 3, since garbage alone would load as 0 items.
    const bad_file_case cases[] = {
        {"empty task.ini", "", settings, arc, bad_file_case::ended},
        {"one-line task.ini", "2\r\n", settings, arc, bad_file_case::ended},
        {"empty settings.ini", task, "", arc, bad_file_case::ended},
        {"arc.ini missing its last block", task, settings, arc.substr(0, arc.size() / 2),
         bad_file_case::ended},
        {"count -1", "-1\r\n", settings, arc, bad_file_case::malformed},
        {"count 32768", "32768\r\n", settings, arc, bad_file_case::malformed},
        {"count 1e9", "1e9\r\n", settings, arc, bad_file_case::malformed},
        {"count 31 with too few blocks", "31\r\n" + task.substr(3), settings, arc,
         bad_file_case::ended},
        {"missing separators", no_separators, settings, arc, bad_file_case::malformed},
        {"binary garbage", "3\r\n" + garbage, garbage, garbage, bad_file_case::any},
        {"a 1 MB count line", std::string(1 << 20, '9') + "\r\n", settings, arc,
         bad_file_case::malformed},
    };
    for (const bad_file_case& c : cases) {
        SCOPED_TRACE(c.name);
        write(folder / task_file_name, c.task);
        write(folder / settings_file_name, c.settings);
        write(folder / arc_file_name, c.arc);
        // Each loader gets its own empty table, so neither sees what the other read before
        // failing.
        task_table runner;
        task_table editor;
        switch (c.kind) {
        case bad_file_case::ended:
            EXPECT_THROW(load_task(folder.path(), runner), ended_early);
            EXPECT_THROW(load_task_for_editor(folder.path(), editor, {}), ended_early);
            break;
        case bad_file_case::malformed:
            EXPECT_THROW(load_task(folder.path(), runner), malformed_line);
            EXPECT_THROW(load_task_for_editor(folder.path(), editor, {}), malformed_line);
            break;
        case bad_file_case::any:
            EXPECT_THROW(load_task(folder.path(), runner), task_file_error);
            EXPECT_THROW(load_task_for_editor(folder.path(), editor, {}), task_file_error);
            break;
        }
        // Whatever the file claimed, such as -1 or 32768, the count left after a failed load must
        // still be usable as a loop bound.
        EXPECT_GE(runner.kolvo, 0);
        EXPECT_LE(runner.kolvo, 30);
    }
}

// A first line that is no number counts 0 items, so garbage there loads as an empty task.
TEST_F(task_files, garbage_without_a_leading_number_loads_as_no_items) {
    const std::string garbage("\x01\xff\x00\"\xfe\n\x7f\r\r\n\x80", 12);
    write(folder / task_file_name, garbage);
    write(folder / settings_file_name, garbage);
    write(folder / arc_file_name, garbage);
    task_table runner;
    load_task(folder.path(), runner);
    EXPECT_EQ(runner.kolvo, 0);
    EXPECT_EQ(runner.mode, 0);
}

// Halves go to the even neighbour: 3.5 becomes 4 and 2.5 becomes 2. In " -7x" the leading space is
// skipped and the text after the number is dropped.
TEST_F(task_files, number_lines_round_as_they_load) {
    task_table table = sample_table(1);
    write_texts(folder.path(), table);
    std::string settings = settings_file_text(table);
    // keep1 of item 1 is line 9 of settings.ini; write it as "3.5", then as " -7x".
    for (const auto& [line, expected] :
         {std::pair{"3.5", 4}, std::pair{"2.5", 2}, std::pair{" -7x", -7}}) {
        SCOPED_TRACE(line);
        // Each case edits a new copy, since the text searched for below is gone once keep1 has
        // been replaced.
        std::string edited = settings;
        // Item 1 has keep1 = 1 and keep2 = 30, and this pair of lines finds the right 1 among the
        // others. at + 2 steps over the leading \r\n to the digit itself.
        const std::size_t at = edited.find("\r\n1\r\n30\r\n");
        ASSERT_NE(at, std::string::npos);
        edited.replace(at + 2, 1, line);
        write(folder / settings_file_name, edited);
        task_table loaded;
        load_task(folder.path(), loaded);
        EXPECT_EQ(loaded.item(1).keep1, expected);
    }
}

} // namespace
} // namespace telmaris::taskstore
