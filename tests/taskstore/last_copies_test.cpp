/*
 * Checks how the last outcome of one destination is found in the journal and put into Russian.
 * Lines go into the journal files of a temporary folder, read_journal turns them into records,
 * last_copy_of picks the newest outcome that fits the item, and last_copy_text words it. An item
 * is matched by its source and by the path its copies would have, not by the number in the record,
 * because numbers shift when items are deleted. Newest means last in the records, so the older
 * file has to be read before the current one.
 */
#include "jobs/failure_reason.h"
#include "taskstore/last_copies.h"
#include "tests/support/fake_clock.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

using platform::platform_profile;

// Lets a test choose the time of a line while journal_line still forms the rest. The made-up date
// and time fill the first 19 characters, which are cut off and replaced, so the time passed in
// must have the same form and length, as "2026-12-20 09:00:01" has.
std::string line(const char* time, journal_entry entry) {
    return std::string(time) + journal_line(entry, {1, 1, 1}, "00:00:00").substr(19);
}

// A detail as the runner and the starters write it: the reason's kind and fields, then English.
std::string detail(jobs::reason_kind kind, std::vector<std::pair<std::string, std::string>> fields,
                   const std::string& english) {
    // The English is needed twice, in the reason and as the text of the detail, so it is copied,
    // while the fields can be moved.
    const jobs::failure_reason reason{kind, std::move(fields), english};
    return jobs::reason_detail(reason, english);
}

// Fixes the posix profile, so paths such as "/b/docs" are matched the same way on whatever system
// the tests run.
std::string last_text(const std::vector<journal_record>& records, const task_item& item, int d) {
    return last_copy_text(d, last_copy_of(records, item, d, "rar", platform_profile::posix));
}

// The older generation first, a line torn by hand in the middle, and an item that was item 2
// before an earlier item was deleted.
TEST(last_copies, the_last_outcome_of_each_destination_of_the_item) {
    const test::temp_folder folder;
    test::write_file(folder / older_journal_file_name,
                     line("2026-12-20 09:00:01", {journal_event::job_succeeded, 2, 1, "/docs",
                                                  "/b/docs_20.12.2026", "2 s"}) +
                         line("2026-12-20 09:00:02",
                              {journal_event::job_succeeded, 2, 2, "/docs", "/c/docs", "1 s"}));
    test::write_file(
        folder / journal_file_name,
        line("2026-12-21 09:00:01",
             {journal_event::job_failed, 2, 1, "/docs", "/b/docs_21.12.2026",
              detail(jobs::reason_kind::command_failed,
                     {{"program", "cp"}, {"status", "1"}, {"line", "cp: No space"}},
                     "the command exited with status 1")}) +
            "not a journal line\n" +
            line("2026-12-22 09:00:03",
                 {journal_event::copy_recorded, 1, 1, "/docs", "/b/docs_22.12.2026", ""}) +
            line("2026-12-22 09:00:04", {journal_event::job_not_started, 1, 2, "/docs", "/c/docs",
                                         detail(jobs::reason_kind::destination_missing,
                                                {{"folder", "/c"}}, "no folder /c")}) +
            line("2026-12-22 09:00:05",
                 {journal_event::job_succeeded, 1, 1, "/other", "/b/other", "1 s"}));

    const std::vector<journal_record> records = read_journal(folder.path());
    // Two records come from the older file and four from the current one. The torn line yields
    // none and does not stop the lines after it from being read.
    ASSERT_EQ(records.size(), 6U);
    task_item docs = test::item("/docs", 2, "/b");
    // Without the date flag the item's copies would be named "/b/docs", and the dated records for
    // destination 1 would not fit it.
    docs.add_date1 = 1;
    docs.dest2 = "/c";
    task_item other = test::item("/other", 2, "/b");
    other.dest2 = "/c";
    // The copy_recorded line of 22.12 is newer and fits the path, but it is no outcome, so the
    // failure of 21.12 is told. That failure was written under item number 2 and the recorded copy
    // under 1, which makes no difference.
    EXPECT_EQ(last_text(records, docs, 1),
              "Копия 1: 21.12.2026 09:00 — ошибка: программа «cp» завершилась с ошибкой (код 1): "
              "cp: No space");
    // The refusal in the current file takes the place of the success that the older file holds for
    // the same path.
    EXPECT_EQ(last_text(records, docs, 2),
              "Копия 2: 22.12.2026 09:00 — не начата: папки хранилища «/c» не существует");
    EXPECT_EQ(last_text(records, other, 1), "Копия 1: 22.12.2026 09:00 — успешно");
    // Destination 2 has records in "/c", but their source is "/docs", so they do not count for
    // this item.
    EXPECT_EQ(last_text(records, other, 2), "Копия 2: нет копий");
}

// Two items of one source differ in where their copies land; neither shows the other's.
TEST(last_copies, items_of_one_source_show_only_their_own_copies) {
    const test::temp_folder folder;
    // Five records share a source and a destination number and differ in the copy path. The fourth
    // has "2x" where a day belongs: it is newer than the real dated copy and would hide it if the
    // name were compared by its beginning alone.
    test::write_file(
        folder / journal_file_name,
        line("2026-12-20 09:00:01",
             {journal_event::job_succeeded, 1, 1, "/docs", "/b/docs_20.12.2026", "1 s"}) +
            line("2026-12-20 09:00:02",
                 {journal_event::job_failed, 2, 1, "/docs", "/b/docs", "cp: exit 1"}) +
            line("2026-12-20 09:00:03",
                 {journal_event::job_not_started, 3, 1, "/docs", "/b/docs.rar",
                  detail(jobs::reason_kind::command_not_started,
                         {{"program", "/usr/bin/rar"}, {"error", "No such file or directory"}},
                         "no archiver")}) +
            line("2026-12-20 09:00:04",
                 {journal_event::job_failed, 4, 1, "/docs", "/b/docs_2x.12.2026", "planted"}) +
            line("2026-12-20 09:00:05",
                 {journal_event::job_not_started, 5, 1, "/docs", "", "b is not absolute"}));
    const std::vector<journal_record> records = read_journal(folder.path());
    // Each item differs from the others in what names its copies: "/b/docs_20.12.2026" with a
    // date, "/b/docs" without, "/b/docs.rar" when archived.
    task_item dated = test::item("/docs", 2, "/b");
    dated.add_date1 = 1;
    const task_item undated = test::item("/docs", 2, "/b");
    task_item archived = test::item("/docs", 2, "/b");
    archived.arc_on1 = 1;
    archived.arc_cmd1 = "/usr/bin/rar a";
    const task_item elsewhere = test::item("/docs", 2, "/e");
    // A destination that is not absolute gives no copy path, so its refusal is journaled with an
    // empty one.
    const task_item relative = test::item("/docs", 2, "b");
    EXPECT_EQ(last_text(records, dated, 1), "Копия 1: 20.12.2026 09:00 — успешно");
    // A line written before reasons had kinds hands on its English.
    EXPECT_EQ(last_text(records, undated, 1),
              "Копия 1: 20.12.2026 09:00 — ошибка: подробности (по-английски): cp: exit 1");
    EXPECT_EQ(last_text(records, archived, 1),
              "Копия 1: 20.12.2026 09:00 — не начата: не удалось запустить программу "
              "«/usr/bin/rar» (ошибка системы: No such file or directory)");
    // The record with the empty path is the newest of the five and has this source, yet it must
    // not be shown for an item whose folder is absolute.
    EXPECT_EQ(last_text(records, elsewhere, 1), "Копия 1: нет копий");
    EXPECT_EQ(last_text(records, relative, 1),
              "Копия 1: 20.12.2026 09:00 — не начата: подробности (по-английски): b is not "
              "absolute");
}

// The journal is UTF-8 on every system; read back through the system's code page (1251 under
// Wine), a Cyrillic source would never be found again.
TEST(last_copies, a_cyrillic_source_is_found_as_it_was_written) {
    const test::temp_folder folder;
    const test::fake_clock clock({2026, 12, 22}, "9:00:00");
    // The native profile is used because the point is the encoding on the running system. The root
    // and the separator then have to follow that system for the paths to be absolute.
    const platform_profile profile = platform::native_profile();
    const std::string root = profile == platform_profile::windows ? "C:\\" : "/";
    task_item item = test::item(root + "Документы", 2, root + "Копии");
    const std::string copy_path =
        root + "Копии" + (profile == platform_profile::windows ? "\\" : "/") + "Документы";
    // Written by run_journal itself and not by the line helper, so that writing and reading are
    // tried together. The clock's "9:00:00" is told as 09:00.
    ASSERT_TRUE(run_journal(folder.path(), clock)
                    .write({journal_event::job_succeeded, 1, 1, item.source, copy_path, "1 s"}));
    // Not through last_text, which would compare Windows paths by posix rules.
    EXPECT_EQ(last_copy_text(1, last_copy_of(read_journal(folder.path()), item, 1, "rar", profile)),
              "Копия 1: 22.12.2026 09:00 — успешно");
}

TEST(last_copies, no_journal_is_no_copies) {
    const test::temp_folder folder;
    EXPECT_TRUE(read_journal(folder.path()).empty());
    EXPECT_EQ(last_text({}, test::item("/docs", 2, "/b"), 1), "Копия 1: нет копий");
}

} // namespace
} // namespace telmaris::taskstore
