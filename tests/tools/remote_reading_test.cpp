// What is read back from a remote: the argument lists and rclone check's verdicts.
#include "tools/remote_reading.h"

#include <gtest/gtest.h>

namespace telmaris::tools {
namespace {

// The lists are compared switch by switch in order. The path nas:b/-c and the local ./d.txt stand
// after "--", where rclone takes no more switches. A folder and its whole tree differ only by -R.
TEST(remote_reading, every_list_ends_its_switches_and_never_waits_for_a_password) {
    const struct {
        rclone_args args;
        rclone_args expected;
    } cases[] = {
        {entries_args("nas:b"), {"lsjson", "--no-mimetype", "--ask-password=false", "--", "nas:b"}},
        {tree_args("nas:b/-c"),
         {"lsjson", "-R", "--no-mimetype", "--ask-password=false", "--", "nas:b/-c"}},
        {fetch_args("nas:b/c/d.txt", "./d.txt"),
         {"copyto", "--stats", "10s", "--stats-one-line", "--stats-log-level", "NOTICE",
          "--ask-password=false", "--", "nas:b/c/d.txt", "./d.txt"}},
        {fetch_folder_args("nas:b/c", "./c"),
         {"copy", "--stats", "10s", "--stats-one-line", "--stats-log-level", "NOTICE",
          "--create-empty-src-dirs", "--ask-password=false", "--", "nas:b/c", "./c"}},
        {compare_args("/home/u/src", "nas:b/c"),
         {"check", "--one-way", "--combined", "-", "--ask-password=false", "--", "/home/u/src",
          "nas:b/c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.args, c.expected);
    }
}

TEST(remote_reading, checks_verdicts_are_the_files_missing_or_differing_by_their_paths) {
    // In rclone's combined output "+" marks a file only in the source, "-" one only in the copy
    // and "*" one that differs. Equal files, the "!" line, the blank line and a bare "=" add no
    // entry.
    const std::vector<remote_difference> found =
        compared_differences("= a.txt\n* sub/b.txt\r\n+ c d.txt\n! unreadable\n- extra\n\n=\n");
    ASSERT_EQ(found.size(), 3U);
    // The result is sorted by path: sub/b.txt comes first in the output but last here. A space
    // inside a name stays.
    EXPECT_EQ(found[0].path, "c d.txt");
    EXPECT_EQ(found[0].why, "missing in the copy");
    EXPECT_EQ(found[1].path, "extra");
    EXPECT_EQ(found[1].why, "only in the copy");
    EXPECT_EQ(found[2].path, "sub/b.txt");
    EXPECT_EQ(found[2].why, "content");
    // An empty list means that no difference was reported.
    EXPECT_TRUE(compared_differences("= a.txt\n").empty());
}

} // namespace
} // namespace telmaris::tools
