/*
 * Checks how each item's leave-out rules are kept as lines of the options text and found again by
 * the item's source path. The first test only parses and reads; the second edits one item at a
 * time and compares the whole text. The edits all act on the same options object, so each expected
 * text builds on the calls before it.
 */
#include "taskstore/leave_out_options.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

using platform::platform_profile;

TEST(leave_out_options, an_items_lines_are_found_by_its_source_split_at_the_last_bar) {
    // The last bar splits a line, so "/home/a|b|*.tmp" is source "/home/a|b" with rule "*.tmp": a
    // source may hold a bar, a rule may not.
    const options read = options::parse("leave_out=/home/a|b|*.tmp\n"
                                        "leave_out=/home/c/|node_modules/\n"
                                        "catch_up=1\n"
                                        "leave_out=/home/c|!keep.tmp\n"
                                        "leave_out=no bar\n"
                                        "skip_caches=/home/c/\n");
    EXPECT_EQ(leave_out_of(read, "/home/a|b", platform_profile::posix),
              (item_leave_out{{"*.tmp"}, false}));
    // "/home/c/" and "/home/c" name one item, and its rules come in line order even with another
    // key's line between them.
    EXPECT_EQ(leave_out_of(read, "/home/c", platform_profile::posix),
              (item_leave_out{{"node_modules/", "!keep.tmp"}, true}));
    EXPECT_EQ(leave_out_of(read, "/home/C", platform_profile::posix), item_leave_out{});

    // Under the Windows profile letter case, slash direction and a closing slash make no
    // difference.
    const options windows = options::parse("leave_out=D:\\Docs\\|*.tmp\nskip_caches=d:/docs\n");
    EXPECT_EQ(leave_out_of(windows, "d:\\docs", platform_profile::windows),
              (item_leave_out{{"*.tmp"}, true}));
}

TEST(leave_out_options, setting_one_item_keeps_every_other_line_in_its_place) {
    options read = options::parse("# mine\n"
                                  "leave_out=/a|*.tmp\n"
                                  "leave_out=/b|*.o\n"
                                  "leave_out=/a|!keep.tmp\n"
                                  "catch_up=1\n"
                                  "skip_caches=/b\n");
    set_leave_out(read, "/a/", {{"*.tmp", "!keep.tmp"}, false}, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\nleave_out=/a|*.tmp\nleave_out=/b|*.o\n"
                           "leave_out=/a|!keep.tmp\ncatch_up=1\nskip_caches=/b\n")
        << "rules as they stand are left as they are written";

    // The new rule takes the place of the item's first old line and the second old line goes.
    set_leave_out(read, "/a", {{"build/"}, true}, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\nleave_out=/a|build/\nleave_out=/b|*.o\ncatch_up=1\n"
                           "skip_caches=/b\nskip_caches=/a\n");

    set_leave_out(read, "/b", {}, platform_profile::posix);
    // A new item's rule goes after the last leave_out line still standing, not at the end of the
    // text.
    set_leave_out(read, "/new", {{"*.iso"}, false}, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\nleave_out=/a|build/\nleave_out=/new|*.iso\ncatch_up=1\n"
                           "skip_caches=/a\n");
    set_leave_out(read, "/a", {}, platform_profile::posix);
    set_leave_out(read, "/new", {}, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\ncatch_up=1\n");
}

} // namespace
} // namespace telmaris::taskstore
