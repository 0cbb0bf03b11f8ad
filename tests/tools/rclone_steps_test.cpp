// rclone's argument lists for a remote copy and its messages read as reasons.
#include "tools/rclone_steps.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace telmaris::tools {
namespace {

using jobs::reason_kind;

// Whole lists are compared, so a switch added, dropped or moved fails the test. The "--" makes
// rclone read what follows as paths, even one that begins with a dash, and --ask-password=false
// makes it fail on an encrypted configuration instead of prompting.
TEST(rclone_steps, every_list_ends_its_switches_and_never_waits_for_a_password) {
    const jobs::remote_place place{"nas", "b"};
    // The copy asks for one line of statistics every ten seconds, logged at NOTICE because rclone
    // does not show its default INFO level unless told to; transfer_progress reads such lines. The
    // check compares sizes only and looks one way, so extra files on the remote are no difference.
    // purge_once_args differs from purge_args only by limiting both kinds of retries to one try.
    const struct {
        rclone_args args;
        rclone_args expected;
    } cases[] = {
        {list_args(place), {"lsf", "--ask-password=false", "--", "nas:b"}},
        {copy_args("/home/a/-docs", "nas:b/.s"),
         {"copy", "--stats", "10s", "--stats-one-line", "--stats-log-level", "NOTICE",
          "--no-check-dest", "--create-empty-src-dirs", "--ask-password=false", "--",
          "/home/a/-docs", "nas:b/.s"}},
        {move_args("nas:b/.s", "nas:b/docs"),
         {"moveto", "--ask-password=false", "--", "nas:b/.s", "nas:b/docs"}},
        {check_args("/home/a/docs", "nas:b/.s"),
         {"check", "--one-way", "--size-only", "--checkers", "2", "--ask-password=false", "--",
          "/home/a/docs", "nas:b/.s"}},
        {purge_args("nas:b/.s"), {"purge", "--ask-password=false", "--", "nas:b/.s"}},
        {purge_once_args("nas:b/.s"),
         {"purge", "--retries", "1", "--low-level-retries", "1", "--ask-password=false", "--",
          "nas:b/.s"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.args, c.expected);
    }
}

TEST(rclone_steps, the_listing_gives_plain_names_and_only_our_own_long_names_give_an_id) {
    // Folders come with a closing slash, which is cut along with a carriage return; blank lines
    // give no name.
    EXPECT_EQ(listed_names("docs_01.01.2020/\r\nnotes.7z\n\n.telmaris-unfinished-7/\n"),
              (std::vector<std::string>{"docs_01.01.2020", "notes.7z", ".telmaris-unfinished-7"}));
    // Only the id is set, as both the staging name and the replaced name must lead back to it.
    jobs::copy_job job;
    job.id = "00000000000000000001-0000abcd";
    EXPECT_EQ(remote_staging_name(job), ".telmaris-unfinished-00000000000000000001-0000abcd");
    EXPECT_EQ(staging_id(remote_staging_name(job)), job.id);
    // The prefix with no id behind it gives an empty id, the same answer as for a foreign name or
    // the short .tu- form.
    EXPECT_EQ(staging_id(".telmaris-unfinished-"), "");
    EXPECT_EQ(staging_id("docs"), "");
    EXPECT_EQ(staging_id(".tu-0000abcd"), "");
    EXPECT_EQ(replaced_id(job.replaced_name()), job.id);
    // The two kinds of names must not be read as each other, or a replaced copy would pass for an
    // unfinished one.
    EXPECT_EQ(replaced_id(remote_staging_name(job)), "");
    EXPECT_EQ(staging_id(job.replaced_name()), "");
}

// Phrases shared by several rows cannot decide the reason: "couldn't connect SSH" stands both
// before a refused connection, which is unreachable, and before a failed login, which is refused.
// A message that fits no known reason, such as a missing config section, ends as remote_failed.
TEST(rclone_steps, its_messages_are_read_as_the_reasons_a_user_acts_on) {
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
        // An SFTP server made by rclone, its disk full, most times says only this.
        {"ERROR : big/large.bin: Failed to copy: Update ReadFrom failed: sftp: \"io: read/write "
         "on closed pipe\" (SSH_FX_FAILURE)",
         reason_kind::remote_no_room},
        {"ERROR : d0/f4.txt: Failed to copy: connection lost", reason_kind::remote_unreachable},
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
        // The status is 2 for every row, so the kind can come only from the text.
        const jobs::failure_reason reason = rclone_failure(2, c.errors, "nas:b");
        EXPECT_EQ(reason.kind, c.kind);
        EXPECT_EQ(reason.field("remote"), "nas:b");
        // The exit status is a number going in and is kept as text.
        EXPECT_EQ(reason.field("status"), "2");
    }
    // The line kept is what follows rclone's date and time on its last line, transfer counts
    // passed over.
    EXPECT_EQ(
        rclone_failure(7, "x\n2026/12/24 16:27:22 Failed to copy: quota\n", "nas:b").field("line"),
        "Failed to copy: quota");
    // Here the lines end in a carriage return too, which must not stay in the field, and the last
    // line is a transfer count, so the one before it is kept.
    EXPECT_EQ(rclone_failure(7,
                             "2026/12/24 16:27:22 Failed to copy: quota\r\n"
                             "2026/12/24 16:27:30 NOTICE:   1 KiB / 2 KiB, 50%, 0 B/s, ETA -\r\n",
                             "nas:b")
                  .field("line"),
              "Failed to copy: quota");
}

// What is left is the amount sent and, if the line has one, the number of files done: "10.985 KiB
// / 66.895 KiB, ... (xfr#823/5000)" becomes "10.985 KiB (xfr#823". Speed and time left can change
// while nothing is sent, so they must not show in the result.
TEST(rclone_steps, a_transfer_count_is_read_without_its_speed_and_time_left) {
    // A count with "-" for its percentage is still a count and gives "0 B". The error about "a /
    // b.txt" holds both a spaced slash and an ETA, yet must give nothing, so those two marks alone
    // do not make a count.
    const struct {
        const char* line;
        std::optional<std::string> progress;
    } cases[] = {
        {"2026/12/24 20:18:48 NOTICE:    10.985 KiB / 66.895 KiB, 16%, 0 B/s, ETA - (xfr#823/5000)",
         "10.985 KiB (xfr#823"},
        {"2026/12/24 20:18:53 NOTICE:    66.895 KiB / 66.895 KiB, 100%, 10.498 KiB/s, ETA 0s\r",
         "66.895 KiB"},
        {"2026/12/24 20:19:29 NOTICE:           0 B / 0 B, -, 0 B/s, ETA -", "0 B"},
        {"2026/12/24 20:19:29 NOTICE: sftp://b@127.0.0.1:22/b: 0 differences found", std::nullopt},
        {"2026/12/24 20:14:08 ERROR : a / b.txt: Failed to copy: connection lost, ETA 1s",
         std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transfer_progress(c.line), c.progress) << c.line;
    }
}

// Takes the same arguments as rclone_failure but reads the text differently: "permission denied"
// does not change the kind, and only a lack of room outweighs unreachable. The last line is still
// kept as a field, without its date and time.
TEST(rclone_steps, a_step_given_up_is_told_unreachable_unless_rclone_said_there_is_no_room) {
    const jobs::failure_reason reason = rclone_given_up(
        143, "2026/12/24 16:27:22 ERROR : a.txt: Failed to copy: permission denied\n", "nas:b");
    EXPECT_EQ(reason.kind, reason_kind::remote_unreachable);
    EXPECT_EQ(reason.field("remote"), "nas:b");
    EXPECT_EQ(reason.field("status"), "143");
    EXPECT_EQ(reason.field("line"), "ERROR : a.txt: Failed to copy: permission denied");
    EXPECT_EQ(reason.english, "the remote nas:b stopped answering for a minute");
    // The lack of room is told on the first line and the last one speaks only of a closed
    // connection, so the kind must come from the whole text and not from the line that is kept.
    EXPECT_EQ(rclone_given_up(143,
                              "2026/12/24 16:27:22 ERROR : a.txt: Failed to copy: sftp: \"No space "
                              "left on device\" (SSH_FX_FAILURE)\n2026/12/24 16:27:23 ERROR : "
                              "sftp://b@h/b: Discarding closed SSH connection: EOF\n",
                              "nas:b")
                  .kind,
              reason_kind::remote_no_room);
}

} // namespace
} // namespace telmaris::tools
