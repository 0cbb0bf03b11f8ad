// rclone's argument lists for a remote copy, its messages read as reasons, and the Windows
// command line its arguments are quoted into.
#include "runner/program_run.h"
#include "runner/rclone_steps.h"

#include <gtest/gtest.h>

namespace telmaris::runner {
namespace {

using jobs::reason_kind;

// The "--" stands before the paths, so that one beginning with a dash could not be taken for a
// switch. With --ask-password=false rclone fails instead of prompting for its configuration
// password, which nobody would be there to type. The check is --one-way, so files found only at
// the destination do not count as differences.
TEST(rclone_steps, every_list_ends_its_switches_and_never_waits_for_a_password) {
    const jobs::remote_place place{"nas", "b"};
    const struct {
        rclone_args args;
        rclone_args expected;
    } cases[] = {
        {list_args(place), {"lsf", "--ask-password=false", "--", "nas:b"}},
        {copy_args("/home/a/-docs", "nas:b/.s"),
         {"copy", "--ask-password=false", "--", "/home/a/-docs", "nas:b/.s"}},
        {move_args("nas:b/.s", "nas:b/docs"),
         {"moveto", "--ask-password=false", "--", "nas:b/.s", "nas:b/docs"}},
        {check_args("/home/a/docs", "nas:b/.s"),
         {"check", "--one-way", "--ask-password=false", "--", "/home/a/docs", "nas:b/.s"}},
        {purge_args("nas:b/.s"), {"purge", "--ask-password=false", "--", "nas:b/.s"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.args, c.expected);
    }
}

TEST(rclone_steps, the_listing_gives_plain_names_and_only_long_staging_names_give_an_id) {
    // Both line endings are accepted, the slash that marks a folder is dropped, and the blank line
    // gives no name.
    EXPECT_EQ(listed_names("docs_01.01.2020/\r\nnotes.7z\n\n.telmaris-unfinished-7/\n"),
              (std::vector<std::string>{"docs_01.01.2020", "notes.7z", ".telmaris-unfinished-7"}));
    jobs::copy_job job;
    // The id must survive the round trip through the staging name, since the name is all a listing
    // gives back.
    job.id = "00000000000000000001-0000abcd";
    EXPECT_EQ(remote_staging_name(job), ".telmaris-unfinished-00000000000000000001-0000abcd");
    EXPECT_EQ(staging_id(remote_staging_name(job)), job.id);
    // An empty id means that the name is no staging name with an id: here the prefix has nothing
    // after it, and below the short .tu- form gives none even though hex digits follow.
    EXPECT_EQ(staging_id(".telmaris-unfinished-"), "");
    EXPECT_EQ(staging_id("docs"), "");
    EXPECT_EQ(staging_id(".tu-0000abcd"), "");
}

TEST(rclone_steps, its_messages_are_read_as_the_reasons_a_user_acts_on) {
    // Some messages hold words of two kinds, so precedence matters: the third says "couldn't
    // connect SSH" like the first, yet "unable to authenticate" makes it a refused login. A
    // message that fits no known kind, as the last, falls back to remote_failed.
    const struct {
        const char* errors;
        reason_kind kind;
    } cases[] = {
        {"2026/12/24 16:27:44 Failed to create file system for \"down:b\": NewFs: couldn't "
         "connect SSH: dial tcp 127.0.0.1:22023: connect: connection refused\n",
         reason_kind::remote_unreachable},
        {"Failed to create file system: dial tcp: lookup nas.lan: no such host",
         reason_kind::remote_unreachable},
        {"NewFs: couldn't connect SSH: ssh: handshake failed: ssh: unable to authenticate, "
         "attempted methods [none password], no supported methods remain",
         reason_kind::remote_login_refused},
        {"Failed to copy: 401 Unauthorized", reason_kind::remote_login_refused},
        {"ERROR : a.txt: Failed to copy: sftp: \"No space left on device\" (SSH_FX_FAILURE)",
         reason_kind::remote_no_room},
        {"Failed to copy: googleapi: Error 403: The user's Drive storage quota has been exceeded",
         reason_kind::remote_no_room},
        {"Enter SFTP password: 2026/12/24 16:27:45 Failed to read line: EOF",
         reason_kind::remote_password_asked},
        {"Failed to load config file: unable to decrypt configuration and not allowed to ask for "
         "password",
         reason_kind::remote_password_asked},
        {"Failed to create file system for \"x:b\": didn't find section in config file",
         reason_kind::remote_failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        // The exit status is 2 in every case, so the kind can come only from the text; the status
        // is just passed on as a field.
        const jobs::failure_reason reason = rclone_failure(2, c.errors, "nas:b");
        EXPECT_EQ(reason.kind, c.kind);
        EXPECT_EQ(reason.field("remote"), "nas:b");
        EXPECT_EQ(reason.field("status"), "2");
    }
    // The line kept is what follows rclone's date and time on its last line.
    EXPECT_EQ(
        rclone_failure(7, "x\n2026/12/24 16:27:22 Failed to copy: quota\n", "nas:b").field("line"),
        "Failed to copy: quota");
}

TEST(program_run, arguments_are_quoted_so_that_a_c_runtime_reads_them_back_whole) {
    // Backslashes are literal to a C runtime unless a double quote follows them. The folder ending
    // in a backslash needs quotes for its space, so that backslash is doubled, or it would escape
    // the closing quote. In the last case a\"b becomes a\\\"b: two for the backslash, one for the
    // quote. An empty argument is written as "" because it would otherwise vanish.
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"copy", "--", "C:\\Users\\a\\docs", "nas:b/.s"},
         R"(rclone copy -- C:\Users\a\docs nas:b/.s)"},
        {{"C:\\My Documents\\", "my cloud:b"}, R"(rclone "C:\My Documents\\" "my cloud:b")"},
        {{"a\"b", ""}, R"(rclone "a\"b" "")"},
        {{"a\\\"b"}, R"(rclone "a\\\"b")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(command_line("rclone", c.args), c.line);
    }
}

} // namespace
} // namespace telmaris::runner
