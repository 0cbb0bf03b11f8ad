#include "platform/append_file.h"
#include "platform/file_ops.h"
#include "taskstore/run_journal.h"
#include "tests/support/fake_clock.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace telmaris::taskstore {
namespace {

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::istringstream text(test::file_text(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

struct line_case {
    const char* name;
    journal_entry entry;
    const char* line;
};

const line_case line_cases[] = {
    {"an item run",
     {journal_event::item_started, 3, 0, "/home/u/Docs", "", "due"},
     "item-started\t3\t\t/home/u/Docs\t\tdue"},
    {"a success",
     {journal_event::job_succeeded, 1, 2, "/s", "/b/s_08.04.2021", "1.25 s"},
     "job-succeeded\t1\t2\t/s\t/b/s_08.04.2021\t1.25 s"},
    {"a copy made with errors",
     {journal_event::job_succeeded_with_errors, 1, 1, "/s", "/b/s", "took 2 s; 1 left out"},
     "job-succeeded-with-errors\t1\t1\t/s\t/b/s\ttook 2 s; 1 left out"},
    {"a file left out",
     {journal_event::file_unreadable, 1, 1, "/s", "/s/secret", "could not be read"},
     "file-unreadable\t1\t1\t/s\t/s/secret\tcould not be read"},
    {"a failure",
     {journal_event::job_failed, 1, 1, "/s", "/b/s", "cp -pRf -- /s/. /b/s/: exit 1: No space"},
     "job-failed\t1\t1\t/s\t/b/s\tcp -pRf -- /s/. /b/s/: exit 1: No space"},
    {"a job not started",
     {journal_event::job_not_started, 2, 1, "/s", "/b/s", "no 7zz"},
     "job-not-started\t2\t1\t/s\t/b/s\tno 7zz"},
    {"a record",
     {journal_event::copy_recorded, 1, 1, "/s", "/b/s", ""},
     "copy-recorded\t1\t1\t/s\t/b/s\t"},
    {"a deletion",
     {journal_event::copy_deleted, 1, 1, "/s", "/b/s_01.04.2021", ""},
     "copy-deleted\t1\t1\t/s\t/b/s_01.04.2021\t"},
    {"a skip",
     {journal_event::destination_skipped, 4, 2, "/s", "/b/s", "taken by item 3"},
     "destination-skipped\t4\t2\t/s\t/b/s\ttaken by item 3"},
    {"an item that never runs",
     {journal_event::item_never_runs, 5, 0, "/s", "", "25:99"},
     "item-never-runs\t5\t\t/s\t\t25:99"},
    {"an unreadable task",
     {journal_event::task_unreadable, 0, 0, "", "", "task.ini: ended early"},
     "task-unreadable\t\t\t\t\ttask.ini: ended early"},
    {"a start",
     {journal_event::monitor_started, 0, 0, "", "", "scheduled"},
     "monitor-started\t\t\t\t\tscheduled"},
    {"an end", {journal_event::monitor_ended, 0, 0, "", "", ""}, "monitor-ended\t\t\t\t\t"},
    {"fields that hold the separators",
     {journal_event::job_failed, 1, 1, "/a\tb", "/b/new\nline", "back\\slash \x01 \r"},
     "job-failed\t1\t1\t/a\\tb\t/b/new\\nline\tback\\\\slash \\x01 \\r"},
};

TEST(run_journal, every_event_is_one_line_of_seven_fields_that_reads_back) {
    for (const line_case& c : line_cases) {
        SCOPED_TRACE(c.name);
        const std::string line = journal_line(c.entry, {2026, 12, 2}, "9:05:07");
        EXPECT_EQ(line, std::string("2026-12-02 09:05:07\t") + c.line + "\n");
        const std::optional<journal_record> back =
            parse_journal_line(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->time, "2026-12-02 09:05:07");
        EXPECT_EQ(back->entry, c.entry);
    }
}

// The journal is UTF-8 throughout: a name in another language stays as it is, and only bytes
// that are no character of UTF-8 (a name made in another encoding) are escaped, and read back.
TEST(run_journal, bytes_that_are_not_utf8_are_escaped_and_characters_are_kept) {
    struct utf8_case {
        const char* name;
        std::string source;
        std::string written;
    };
    const utf8_case cases[] = {
        {"cyrillic", "/home/u/Документы", "/home/u/Документы"},
        {"four bytes", "/s/\xf0\x9f\x98\x80", "/s/\xf0\x9f\x98\x80"},
        {"latin-1", "/s/caf\xe9", "/s/caf\\xe9"},
        {"a lone continuation byte", "/s/\x80x", "/s/\\x80x"},
        {"cut short at the end", "/s/\xd0", "/s/\\xd0"},
        {"cut short before an ascii byte", "/s/\xe2\x82x", "/s/\\xe2\\x82x"},
        {"overlong", "/s/\xc0\xaf", "/s/\\xc0\\xaf"},
        {"a surrogate", "/s/\xed\xa0\x80", "/s/\\xed\\xa0\\x80"},
        {"past U+10FFFF", "/s/\xf4\x90\x80\x80", "/s/\\xf4\\x90\\x80\\x80"},
        {"a character, then a stray byte", "/s/Д\xff", "/s/Д\\xff"},
    };
    for (const utf8_case& c : cases) {
        SCOPED_TRACE(c.name);
        const journal_entry entry{journal_event::job_succeeded, 1, 1, c.source, "/b", "1 s"};
        const std::string line = journal_line(entry, {2026, 12, 2}, "9:05:07");
        EXPECT_EQ(line, "2026-12-02 09:05:07\tjob-succeeded\t1\t1\t" + c.written + "\t/b\t1 s\n");
        const std::optional<journal_record> back =
            parse_journal_line(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->entry, entry);
    }
}

TEST(run_journal, lines_that_are_not_the_journal_s_are_refused) {
    for (const char* line : {"", "2026-12-02 09:05:07", "x\tno-such-event\t\t\t\t\t",
                             "x\tcopy-recorded\tone\t\t\t\t", "x\tcopy-recorded\t\t\t\\q\t\t",
                             "x\tcopy-recorded\t\t\t\\x4\t\t", "x\tcopy-recorded\t\t\t\t\t\t"}) {
        EXPECT_FALSE(parse_journal_line(line)) << line;
    }
}

// An outage journals failure after failure. However many turns that takes, the last copy kept of
// each source and destination is still in the journal with its own time, for the status lines and
// the late-copy check; a copy kept before it of the same is not.
TEST(run_journal, the_last_kept_copies_outlive_every_turn_of_the_journal) {
    const test::temp_folder folder;
    const test::fake_clock clock({2026, 12, 5}, "9:00:00");
    const run_journal journal(folder.path(), clock);
    const std::filesystem::path log = folder / journal_file_name;
    const journal_entry superseded{journal_event::job_succeeded, 1, 1, "/s", "/b/s_01.12.2026", ""};
    const journal_entry other{journal_event::job_succeeded, 2, 2, "/t", "rclone:nas:b/t", "1 s"};
    const journal_entry last{
        journal_event::job_succeeded_with_errors, 1, 1, "/s", "/b/s_02.12.2026", "1"};
    const journal_entry failed{journal_event::job_failed, 1, 1, "/s", "/b/s_03.12.2026",
                               std::string(250, 'x')};
    test::write_file(log, journal_line(superseded, {2026, 12, 1}, "9:00:00") +
                              journal_line(other, {2026, 12, 1}, "9:30:00") +
                              journal_line(last, {2026, 12, 2}, "9:00:00"));
    const std::string failure = journal_line(failed, {2026, 12, 3}, "9:00:00");
    for (int turn = 0; turn < 3; ++turn) {
        std::string lines;
        while (std::filesystem::file_size(log) + lines.size() < journal_limit) {
            lines += failure;
        }
        std::ofstream(log, std::ios::app | std::ios::binary) << lines;
        ASSERT_TRUE(journal.write(failed));
    }
    EXPECT_LT(std::filesystem::file_size(log), 4096U) << "the turn took no more than it hands on";
    // Each line as it stands, without its line feed.
    const auto as_read = [](const journal_entry& entry, calendar_date day, const char* time) {
        const std::string line = journal_line(entry, day, time);
        return line.substr(0, line.size() - 1);
    };
    std::set<std::string> kept;
    for (const char* name : {older_journal_file_name, journal_file_name}) {
        for (const std::string& line : lines_of(folder / name)) {
            const std::optional<journal_record> record = parse_journal_line(line);
            ASSERT_TRUE(record) << line.substr(0, 80);
            if (record->entry.event != journal_event::job_failed) {
                kept.insert(line);
            }
        }
    }
    EXPECT_EQ(kept, (std::set<std::string>{as_read(other, {2026, 12, 1}, "9:30:00"),
                                           as_read(last, {2026, 12, 2}, "9:00:00")}));
    EXPECT_EQ(lines_of(log).back(), as_read(failed, {2026, 12, 5}, "9:00:00"))
        << "the writer's own line comes after what the turn handed on";
}

// Two writers at once, the file moved aside many times over: every line lands whole, in one of
// the two generations or in a generation that was itself moved aside later.
TEST(run_journal, two_writers_never_tear_a_line_and_the_file_stays_bounded) {
    const test::temp_folder folder;
    const std::filesystem::path log = folder / "runs.log";
    const std::filesystem::path older = folder / "runs.1.log";
    constexpr int lines_each = 3000;
    constexpr std::uintmax_t limit = 64 * 1024;
    std::vector<std::thread> writers;
    std::vector<int> failures(2, 0);
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 0; n < lines_each; ++n) {
                journal_entry entry{journal_event::copy_recorded,
                                    w + 1,
                                    1,
                                    std::string(200, static_cast<char>('a' + w)),
                                    std::to_string(n),
                                    ""};
                if (!platform::append_whole(log, journal_line(entry, {2026, 1, 1}, "1:02:03"),
                                            limit, older)) {
                    ++failures[static_cast<std::size_t>(w)];
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures, std::vector<int>(2, 0));
    EXPECT_LE(std::filesystem::file_size(log), limit + 300);
    EXPECT_LE(std::filesystem::file_size(older), limit + 300 * 2);
    for (const std::filesystem::path& file : {log, older}) {
        for (const std::string& line : lines_of(file)) {
            const std::optional<journal_record> record = parse_journal_line(line);
            ASSERT_TRUE(record) << line.substr(0, 80);
            EXPECT_EQ(record->entry.source,
                      std::string(200, static_cast<char>('a' + record->entry.item - 1)));
        }
    }
}

// Monitor, the runner and Config's run-now append from processes of their own. The bound lets the
// journal be moved aside once, and only once, so every line of both writers is in the two files.
TEST(run_journal, writers_in_two_processes_neither_lose_nor_tear_a_line) {
    const test::temp_folder folder;
    constexpr int lines_each = 1500;
    const std::string limit = std::to_string(400 * 1024);
    std::vector<std::optional<int>> statuses(2);
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            statuses[static_cast<std::size_t>(w)] = test::run_program(
                platform::program_folder() / APPEND_JOURNAL_LINES,
                {std::to_string(w + 1), std::to_string(lines_each), limit}, folder.path(), 300);
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(statuses, std::vector<std::optional<int>>(2, 0));
    ASSERT_TRUE(std::filesystem::exists(folder / older_journal_file_name));
    std::vector<int> whole(2, 0);
    std::vector<std::string> torn;
    for (const char* name : {older_journal_file_name, journal_file_name}) {
        for (const std::string& line : lines_of(folder / name)) {
            const std::optional<journal_record> record = parse_journal_line(line);
            const int item = record ? record->entry.item : 0;
            if ((item == 1 || item == 2) &&
                record->entry.source ==
                    std::string(item == 1 ? 60 : 300, static_cast<char>('a' + item - 1))) {
                ++whole[static_cast<std::size_t>(item - 1)];
            } else {
                torn.push_back(line.substr(0, 80));
            }
        }
    }
    EXPECT_EQ(torn, std::vector<std::string>());
    EXPECT_EQ(whole, std::vector<int>(2, lines_each));
}

TEST(run_journal, writes_the_clock_s_time_into_the_program_folder) {
    const test::temp_folder folder;
    const test::fake_clock clock{{2026, 12, 22}, "23:59:58"};
    const run_journal journal(folder.path(), clock);
    ASSERT_TRUE(journal.write({journal_event::monitor_started, 0, 0, "", "", "run-once"}));
    ASSERT_TRUE(journal.write({journal_event::monitor_ended, 0, 0, "", "", ""}));
    EXPECT_EQ(lines_of(folder / journal_file_name),
              (std::vector<std::string>{"2026-12-22 23:59:58\tmonitor-started\t\t\t\t\trun-once",
                                        "2026-12-22 23:59:58\tmonitor-ended\t\t\t\t\t"}));
}

TEST(run_journal, a_journal_that_cannot_be_written_says_so) {
    const test::temp_folder folder;
    const test::fake_clock clock{{2026, 12, 22}, "10:00:00"};
    std::filesystem::create_directory(folder / journal_file_name);
    EXPECT_FALSE(
        run_journal(folder.path(), clock).write({journal_event::monitor_ended, 0, 0, "", "", ""}));
}

} // namespace
} // namespace telmaris::taskstore
