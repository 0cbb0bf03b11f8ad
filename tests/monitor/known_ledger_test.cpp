// The ledger kept between reads is used only while the file holds the very text it was read
// from or written as; a change by anybody, or a credit that was not written, reads it anew.
#include "monitor/known_ledger.h"
#include "taskstore/copy_ledger.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace telmaris::monitor {
namespace {

const taskstore::copy_ledger first = {{1, 1, "/b/one"}, {1, 1, "/b/two"}};
const taskstore::copy_ledger second = {{2, 1, "/c/three"}};

TEST(known_ledger, is_kept_only_while_the_file_holds_its_text) {
    known_ledger known;
    indexed_ledger* read = known.of(taskstore::ledger_text(first));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->take_oldest(1, 1), "/b/one");
    // Kept as changed in memory while the text is the same...
    EXPECT_EQ(known.of(taskstore::ledger_text(first))->records(),
              (taskstore::copy_ledger{{1, 1, "/b/two"}}));
    // ...read anew once somebody else changed the file.
    EXPECT_EQ(known.of(taskstore::ledger_text(second))->records(), second);
    EXPECT_EQ(known.of(taskstore::ledger_text(first))->records(), first);
}

TEST(known_ledger, a_change_not_written_is_forgotten_and_a_written_one_kept) {
    known_ledger known;
    known.of(taskstore::ledger_text(first))->take_oldest(1, 1);
    known.forget();
    EXPECT_EQ(known.of(taskstore::ledger_text(first))->records(), first);

    known.of(taskstore::ledger_text(first))->add({3, 2, "/d/four"});
    taskstore::copy_ledger after = first;
    after.push_back({3, 2, "/d/four"});
    known.written(taskstore::ledger_text(after));
    EXPECT_EQ(known.of(taskstore::ledger_text(after))->records(), after);
}

TEST(known_ledger, no_file_is_an_empty_ledger_and_damaged_text_none) {
    known_ledger known;
    ASSERT_NE(known.of(std::nullopt), nullptr);
    EXPECT_TRUE(known.of(std::nullopt)->records().empty());
    EXPECT_EQ(known.of(std::string("1\r\n")), nullptr);
    EXPECT_EQ(known.of(taskstore::ledger_text(second))->records(), second);
}

} // namespace
} // namespace telmaris::monitor
