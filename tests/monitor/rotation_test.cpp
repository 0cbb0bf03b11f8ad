/*
 * Checks which old copy may be deleted when a new one has been made. The ledger lists copies by
 * item number, destination number and path, oldest first; rotate_copies takes the first match out
 * of it and answers with the destination folder and the copy's name, or with nothing. The
 * deletable_copy tests then go through the reasons to refuse a path: its shape, a copy being
 * written there, or a record that still names it. The tests work on path texts and create no
 * files.
 */
#include "monitor/rotation.h"
#include "taskstore/copy_ledger.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace telmaris::monitor {
namespace {

// A path written from the root of the disk: "/b"_abs is C:/b on Windows.
std::string operator""_abs(const char* text, std::size_t size) {
#ifdef _WIN32
    // On Windows "/b" alone is not absolute, as it names no drive. Relative records are expected
    // to be refused, so the other rows need the drive to be tested for their own reason.
    return "C:" + std::string(text, size);
#else
    return std::string(text, size);
#endif
}

/// A row's path, written from the root of the disk as "/b"_abs is when it begins with '/'.
std::string rooted(const char* path) {
    // An empty row is fine: path[0] is then the closing zero and the text stays empty. Rows such
    // as "b/docs" have to stay relative, since that is what they test.
    return path[0] == '/' ? operator""_abs(path, std::strlen(path)) : std::string(path);
}

// With no other record naming the path, its shape alone decides.
const taskstore::copy_ledger no_records;

TEST(rotate_copies, takes_the_oldest_record_of_the_item_and_destination) {
    // Records for items 1, 2, 1, 2: item 2 loses its first record only.
    taskstore::copy_ledger ledger{{1, 1, "/b/one_a"_abs},
                                  {2, 1, "/b/two_a"_abs},
                                  {1, 1, "/b/one_b"_abs},
                                  {2, 1, "/b/two_b"_abs}};
    // The first record belongs to item 1 and is passed over; the second is the oldest of item 2.
    // The rest keep their order, which is their age.
    EXPECT_EQ(rotate_copies(ledger, 2, 1, "/b"_abs, {}), (old_copy{"/b"_abs, "two_a"}));
    EXPECT_EQ(ledger, (taskstore::copy_ledger{
                          {1, 1, "/b/one_a"_abs}, {1, 1, "/b/one_b"_abs}, {2, 1, "/b/two_b"_abs}}));
}

TEST(rotate_copies, pairs_lose_one_record_per_destination) {
    taskstore::copy_ledger ledger{
        {1, 1, "/b1/d_1"_abs}, {1, 2, "/b2/d_1"_abs}, {1, 1, "/b1/d_2"_abs}, {1, 2, "/b2/d_2"_abs}};
    EXPECT_EQ(rotate_copies(ledger, 1, 1, "/b1"_abs, {}), (old_copy{"/b1"_abs, "d_1"}));
    // The first call left d_1 of destination 2 at the front, so both destinations drop the same
    // generation.
    EXPECT_EQ(rotate_copies(ledger, 1, 2, "/b2"_abs, {}), (old_copy{"/b2"_abs, "d_1"}));
    EXPECT_EQ(ledger, (taskstore::copy_ledger{{1, 1, "/b1/d_2"_abs}, {1, 2, "/b2/d_2"_abs}}));
}

TEST(rotate_copies, destination_2_record_out_of_pair_order_is_still_its_own) {
    // Destination 2 failed once, so the item's records no longer come in pairs.
    taskstore::copy_ledger ledger{
        {1, 1, "/b1/d_1"_abs}, {1, 1, "/b1/d_2"_abs}, {1, 2, "/b2/d_2"_abs}};
    // The destination number in the record decides, not the position: counting in pairs would take
    // the second record, /b1/d_2, which belongs to destination 1.
    EXPECT_EQ(rotate_copies(ledger, 1, 2, "/b2"_abs, {}), (old_copy{"/b2"_abs, "d_2"}));
    EXPECT_EQ(ledger, (taskstore::copy_ledger{{1, 1, "/b1/d_1"_abs}, {1, 1, "/b1/d_2"_abs}}));
}

TEST(rotate_copies, no_record_changes_nothing) {
    const taskstore::copy_ledger before = {{1, 1, "/b/x"_abs}, {2, 2, "/b/y"_abs}};
    taskstore::copy_ledger ledger = before;
    EXPECT_FALSE(rotate_copies(ledger, 3, 1, "/b"_abs, {}));
    // Item 2 has a record, but for destination 2: both numbers must match.
    EXPECT_FALSE(rotate_copies(ledger, 2, 1, "/b"_abs, {}));
    EXPECT_EQ(ledger, before);
}

TEST(rotate_copies, record_failing_the_checks_is_dropped_with_nothing_to_delete) {
    taskstore::copy_ledger ledger{{1, 1, "/etc"_abs}, {1, 1, "/b/x"_abs}};
    // The answer is empty as when there is no record, but the ledger has changed: the bad record
    // is gone, so the next rotation reaches /b/x instead of meeting /etc again.
    EXPECT_FALSE(rotate_copies(ledger, 1, 1, "/b"_abs, {}));
    EXPECT_EQ(ledger, (taskstore::copy_ledger{{1, 1, "/b/x"_abs}}));
}

struct safety_case {
    const char* name;
    const char* path;
    const char* destination_folder;
    bool safe;
};

// Some rows would pass if the path were merely normalised: /b/link/../victim becomes /b/victim,
// but where link is a symbolic link the file system goes up from its target, somewhere else. Steps
// of one or two dots are therefore refused as written.
const safety_case safety_cases[] = {
    {"copy_folder_in_destination", "/b/docs_01.04.2021", "/b", true},
    {"destination_with_trailing_slash", "/b/docs", "/b/", true},
    {"archive_in_destination", "/b/docs.7z", "/b", true},
    {"the_destination_itself", "/b", "/b", false},
    {"the_destination_with_trailing_slash", "/b/", "/b", false},
    {"destination_parent", "/", "/b", false},
    {"sibling_folder", "/c/docs", "/b", false},
    {"climbs_out_of_destination", "/b/../etc", "/b", false},
    {"dot_in_destination", "/b/.", "/b", false},
    {"deeper_than_a_copy_is_made", "/b/docs/sub", "/b", false},
    {"destination_no_longer_set", "/b/docs", "", false},
    {"record_with_empty_path", "", "/b", false},
    {"relative_record", "b/docs", "b", false},
    {"relative_record_in_an_absolute_destination", "docs", "/b", false},
    {"up_through_a_link_and_back", "/b/link/../victim", "/b", false},
    {"a_step_in_place", "/b/./docs", "/b", false},
    {"control_byte_in_the_record", "/b/docs\x01", "/b", false},
    {"line_break_in_the_record", "/b/do\ncs", "/b", false},
    {"control_byte_in_the_destination", "/b/docs", "/b\x7f", false},
};

// Rows print as their names.
void PrintTo(const safety_case& row, std::ostream* out) {
    *out << row.name;
}

class deletable_copy_test : public testing::TestWithParam<safety_case> {};

TEST_P(deletable_copy_test, only_a_copy_directly_in_its_destination) {
    const safety_case& c = GetParam();
    EXPECT_EQ(
        deletable_copy(rooted(c.path), rooted(c.destination_folder), {}, no_records).has_value(),
        c.safe);
}

INSTANTIATE_TEST_SUITE_P(paths, deletable_copy_test, testing::ValuesIn(safety_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(deletable_copy, never_a_path_being_written_or_still_recorded) {
    EXPECT_FALSE(deletable_copy("/b/docs"_abs, "/b"_abs, {"/b/docs"_abs}, no_records));
    // The doubled slash names the same place, so the paths being written cannot be compared as
    // plain text.
    EXPECT_FALSE(deletable_copy("/b/docs"_abs, "/b"_abs, {"/b//docs"_abs}, no_records));
    EXPECT_FALSE(
        deletable_copy("/b/docs"_abs, "/b"_abs, {}, taskstore::copy_ledger{{2, 1, "/b/docs"_abs}}));
    // /b/docs_2 begins with the whole of /b/docs but is another copy: a shared beginning must not
    // hold a copy back.
    EXPECT_TRUE(deletable_copy("/b/docs"_abs, "/b"_abs, {"/b/docs_2"_abs},
                               taskstore::copy_ledger{{1, 1, "/b/docs_2"_abs}}));
}

// Records that reach the copy only once normalised still keep it; the quick test passes them on.
TEST(deletable_copy, a_record_naming_the_copy_in_another_spelling_still_keeps_it) {
    for (const char* record :
         {"/b/docs/", "/b/./docs", "/b/docs/.", "/b/docs/x/..", "/b//docs//"}) {
        EXPECT_FALSE(deletable_copy("/b/docs"_abs, "/b"_abs, {},
                                    taskstore::copy_ledger{{2, 1, rooted(record)}}))
            << record;
        // The quick test gets just the copy's name. A wrong yes costs a closer look, but a wrong
        // no would let a copy that is still recorded be deleted.
        EXPECT_TRUE(may_name(rooted(record), "docs")) << record;
    }
    for (const char* other : {"/b/docs_2", "/b/my-docs", "/b/docs.7z", "/b/docs/sub"}) {
        // The name must stand as a whole part of the path, and at its end unless dot steps lead
        // back to it: /b/docs/sub holds docs but ends elsewhere.
        EXPECT_FALSE(may_name(rooted(other), "docs")) << other;
    }
}

TEST(deletable_copy, at_a_remote_only_one_plain_name_of_its_own_directly_below_it) {
    // The folder comes back as it was given, closing slash included, and at the root of a remote
    // the name follows the colon. rclone:nas:bb/docs begins with the folder's text but lies in
    // another folder, and names beginning with .telmaris- are refused even directly below the
    // destination.
    const struct {
        const char* path;
        const char* folder;
        std::optional<old_copy> copy;
    } cases[] = {
        {"rclone:nas:b/docs_01.01.2020", "rclone:nas:b",
         old_copy{"rclone:nas:b", "docs_01.01.2020"}},
        {"rclone:nas:docs", "rclone:nas:", old_copy{"rclone:nas:", "docs"}},
        {"rclone:nas:b/docs", "rclone:nas:b/", old_copy{"rclone:nas:b/", "docs"}},
        {"rclone:nas:b", "rclone:nas:b", std::nullopt},
        {"rclone:nas:b/", "rclone:nas:b", std::nullopt},
        {"rclone:nas:b/x/docs", "rclone:nas:b", std::nullopt},
        {"rclone:nas:b/..", "rclone:nas:b", std::nullopt},
        {"rclone:nas:bb/docs", "rclone:nas:b", std::nullopt},
        {"rclone:other:b/docs", "rclone:nas:b", std::nullopt},
        {"rclone:nas:b/.telmaris-unfinished-1", "rclone:nas:b", std::nullopt},
        {"rclone:nas:b/.telmaris-replaced-1", "rclone:nas:b", std::nullopt},
        {"rclone:nas:b/.telmaris-deleting-1", "rclone:nas:b", std::nullopt},
        {"rclone:-x:b/docs", "rclone:-x:b", std::nullopt},
        {"/b/docs", "rclone:nas:b", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(deletable_copy(c.path, c.folder, {}, no_records), c.copy);
    }
    // The two lists hold back remote copies as they do local ones; a record of whichever item
    // counts, here item 2.
    EXPECT_FALSE(
        deletable_copy("rclone:nas:b/docs", "rclone:nas:b", {"rclone:nas:b/docs"}, no_records));
    EXPECT_FALSE(deletable_copy("rclone:nas:b/docs", "rclone:nas:b", {},
                                taskstore::copy_ledger{{2, 1, "rclone:nas:b/docs"}}));
}

} // namespace
} // namespace telmaris::monitor
