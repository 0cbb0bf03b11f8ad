#include "taskstore/copy_ledger.h"
#include "taskstore/task_file_names.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

using test::file_text;

TEST(copy_ledger, three_lines_per_record_round_trip) {
    const copy_ledger ledger = {{1, 1, "/b1/docs_01.04.2021"}, {1, 2, "/b2/docs_01.04.2021.7z"}};
    const std::string text = ledger_text(ledger);
    EXPECT_EQ(text,
              "1\r\n1\r\n\"/b1/docs_01.04.2021\"\r\n1\r\n2\r\n\"/b2/docs_01.04.2021.7z\"\r\n");
    EXPECT_EQ(parse_ledger(text), ledger);
    EXPECT_EQ(parse_ledger("3\n1\n\"/b/x\"\n"), (copy_ledger{{3, 1, "/b/x"}}));
}

TEST(copy_ledger, damaged_text_is_no_ledger) {
    EXPECT_FALSE(parse_ledger("1\r\n1\r\n"));
    EXPECT_FALSE(parse_ledger("1\r\n1\r\n\"\r\n"));
    EXPECT_FALSE(parse_ledger("1\r\n99999\r\n\"/b/x\"\r\n"));
    EXPECT_EQ(parse_ledger(""), copy_ledger{});
}

TEST(copy_ledger, missing_file_reads_as_empty_and_written_whole_by_rename) {
    const test::temp_folder folder;
    EXPECT_EQ(read_ledger(folder.path()), copy_ledger{});

    const copy_ledger ledger = {{2, 1, "/b/x"}};
    ASSERT_TRUE(write_ledger(folder.path(), ledger));
    EXPECT_EQ(read_ledger(folder.path()), ledger);
    EXPECT_FALSE(std::filesystem::exists(folder / taskstore::new_ledger_file_name));

    // A second name of the old ledger keeps the old text: the new one took the name by rename,
    // never by writing over the old file where a cut-off write would leave it half done.
    const std::string old_text = file_text(folder / taskstore::ledger_file_name);
    std::filesystem::create_hard_link(folder / taskstore::ledger_file_name, folder / "old_ledger");
    const copy_ledger next = {{2, 1, "/b/x"}, {2, 1, "/b/y"}};
    ASSERT_TRUE(write_ledger(folder.path(), next));
    EXPECT_EQ(read_ledger(folder.path()), next);
    EXPECT_EQ(file_text(folder / "old_ledger"), old_text);
}

TEST(copy_ledger, failed_write_keeps_the_old_ledger) {
    const test::temp_folder folder;
    ASSERT_TRUE(write_ledger(folder.path(), {{1, 1, "/b/old"}}));
    const std::string before = file_text(folder / taskstore::ledger_file_name);
    // Nothing can be renamed over a folder, so the new ledger never gets its name.
    std::filesystem::create_directory(folder / taskstore::new_ledger_file_name);
    std::ofstream(folder / taskstore::new_ledger_file_name / "in_the_way") << "x";

    EXPECT_FALSE(write_ledger(folder.path(), {{1, 1, "/b/new"}}));
    EXPECT_EQ(file_text(folder / taskstore::ledger_file_name), before);
}

} // namespace
} // namespace telmaris::taskstore
