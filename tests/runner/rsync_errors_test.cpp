/*
 * Feeds rsync's error output, as whole texts, to files_rsync_could_not_read together with the
 * source folder /s/. The answer is either the list of source files that could not be read, each
 * with its kind, or nothing when some error is of another sort. Each case compares that whole
 * answer, so order and kind count as well as the paths.
 */
#include "runner/rsync_errors.h"

#include <gtest/gtest.h>

namespace telmaris::runner {
namespace {

TEST(files_rsync_could_not_read, only_errors_of_reading_the_source_make_a_copy_with_errors) {
    using files = std::vector<unread_file>;
    // The closing line names no file: after a recognised error it changes nothing, and alone it
    // gives no list.
    constexpr std::string_view partial = "rsync error: some files/attrs were not transferred (see "
                                         "previous errors) (code 23) at main.c(1394) "
                                         "[sender=3.2.7]\n";
    struct errors_case {
        const char* name;
        std::string errors;
        // Holds no value when the errors must not pass as a copy that merely missed some files.
        std::optional<files> expected;
    };
    // Names are taken out of rsync's quotes with care: a quote inside a name stays part of it, and
    // \#012 is octal for byte 10, the line feed in the expected path. \#9zz is not octal, so that
    // case gives no list.
    const errors_case cases[] = {
        {"an unreadable file, with the role rsync 3.2 names",
         "rsync: [sender] send_files failed to open \"/s/secret\": Permission denied (13)\n" +
             std::string(partial),
         files{{"/s/secret", unread_kind::unopenable}}},
        {"older rsync without the role, a name with a quote and UTF-8",
         "rsync: send_files failed to open \"/s/Мой \"x\"\": Permission denied (13)\n",
         files{{"/s/Мой \"x\"", unread_kind::unopenable}}},
        {"vanished, in both forms, and a name with a control byte written as \\#ooo",
         "file has vanished: \"/s/a\\#012b\"\n"
         "rsync: [sender] link_stat \"/s/c\" failed: No such file or directory (2)\n"
         "rsync warning: some files vanished before they could be transferred (code 24) at "
         "main.c(1865) [sender=3.2.7]\n",
         files{{"/s/a\nb", unread_kind::vanished}, {"/s/c", unread_kind::vanished}}},
        {"a read that failed part way",
         "rsync: [sender] read errors mapping \"/s/disk.img\": Input/output error (5)\n",
         files{{"/s/disk.img", unread_kind::read_failed}}},
        {"the destination full",
         "rsync: [receiver] write failed on \"/d/x\": No space left on "
         "device (28)\n" +
             std::string(partial),
         std::nullopt},
        {"the source folder itself",
         "rsync: [sender] link_stat \"/s/\" failed: No such file or directory (2)\n", std::nullopt},
        {"a file outside the source", "file has vanished: \"/other/a\"\n", std::nullopt},
        {"an unreadable folder below the source",
         "rsync: [sender] opendir \"/s/locked\" failed: Permission denied (13)\n", std::nullopt},
        {"only the closing line", std::string(partial), std::nullopt},
        {"a broken escape", "file has vanished: \"/s/a\\#9zz\"\n", std::nullopt},
    };
    for (const errors_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files_rsync_could_not_read(c.errors, "/s/"), c.expected);
    }
}

} // namespace
} // namespace telmaris::runner
