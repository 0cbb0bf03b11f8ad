#include "taskstore/last_copies.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

std::string line(const char* time, journal_entry entry) {
    return std::string(time) + journal_line(entry, {1, 1, 1}, "00:00:00").substr(19);
}

// The older generation first, a line torn by hand in the middle, and an item that was item 2
// before an earlier item was deleted.
TEST(last_copies, the_last_outcome_of_each_destination_by_source) {
    const test::temp_folder folder;
    test::write_file(folder / older_journal_file_name,
                     line("2026-12-20 09:00:01",
                          {journal_event::job_succeeded, 2, 1, "/docs", "/b/docs_20", "2 s"}) +
                         line("2026-12-20 09:00:02",
                              {journal_event::job_succeeded, 2, 2, "/docs", "/c/docs", "1 s"}));
    test::write_file(folder / journal_file_name,
                     line("2026-12-21 09:00:01", {journal_event::job_failed, 2, 1, "/docs",
                                                  "/b/docs_21", "cp: exit 1: No space"}) +
                         "not a journal line\n" +
                         line("2026-12-22 09:00:03",
                              {journal_event::copy_recorded, 1, 1, "/docs", "/b/docs_22", ""}) +
                         line("2026-12-22 09:00:04", {journal_event::job_not_started, 1, 2, "/docs",
                                                      "/c/docs", "no folder /c"}) +
                         line("2026-12-22 09:00:05",
                              {journal_event::job_succeeded, 1, 1, "/other", "/b/other", "1 s"}));

    const std::vector<journal_record> records = read_journal(folder.path());
    ASSERT_EQ(records.size(), 6U);
    const std::optional<last_copy> first = last_copy_of(records, "/docs", 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(last_copy_text(1, first), "Копия 1: 21.12.2026 09:00 — ошибка: cp: exit 1: No space");
    EXPECT_EQ(last_copy_text(2, last_copy_of(records, "/docs", 2)),
              "Копия 2: 22.12.2026 09:00 — не начата: no folder /c");
    EXPECT_EQ(last_copy_text(1, last_copy_of(records, "/other", 1)),
              "Копия 1: 22.12.2026 09:00 — успешно");
    EXPECT_EQ(last_copy_text(2, last_copy_of(records, "/other", 2)), "Копия 2: нет копий");
}

TEST(last_copies, no_journal_is_no_copies) {
    const test::temp_folder folder;
    EXPECT_TRUE(read_journal(folder.path()).empty());
    EXPECT_EQ(last_copy_text(1, last_copy_of({}, "/docs", 1)), "Копия 1: нет копий");
}

} // namespace
} // namespace telmaris::taskstore
