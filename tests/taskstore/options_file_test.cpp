/*
 * Checks the options from text to disk: parsing, reading values, editing keys, and saving to a
 * folder and reading back. An options object keeps the lines it does not understand, so text() can
 * put them back as a person wrote them, while the damaged ones are also listed for the journal.
 * The last two tests write real files, because line ends and permissions exist only there.
 */
#include "platform/profile.h"
#include "taskstore/options_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

// A file a person edited: a comment, a blank line, a damaged line, an unknown key, a key twice.
constexpr std::string_view edited = "# mine\n"
                                    "\n"
                                    "catch_up = 1\n"
                                    "no equals sign\n"
                                    "future_key=a=b\n"
                                    "link_unchanged=/b\n"
                                    "link_unchanged=/c/\r\n"
                                    "=orphan value\n";

TEST(options_file, reads_keys_and_names_the_damaged_lines) {
    // Spaces around the equals sign are dropped, and so is the "\r" after "/c/". A line splits at
    // its first equals sign, so "future_key=a=b" has the value "a=b".
    const options read = options::parse(edited);
    EXPECT_TRUE(read.flag("catch_up", false));
    EXPECT_EQ(read.value("future_key"), "a=b");
    EXPECT_EQ(read.values("link_unchanged"), (std::vector<std::string>{"/b", "/c/"}));
    EXPECT_EQ(read.value("missing"), std::nullopt);
    // Line numbers count from 1 and include comments and blank lines, so they match what a person
    // sees in an editor. A line with an empty key is damaged too.
    EXPECT_EQ(read.damaged(),
              (std::vector<damaged_option_line>{{4, "no equals sign"}, {8, "=orphan value"}}));
    const std::vector<journal_entry> entries = damaged_line_entries(read);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].event, journal_event::option_line_ignored);
    EXPECT_EQ(entries[0].detail, "options.ini line 4: no equals sign");
}

TEST(options_file, a_flag_other_than_0_or_1_keeps_its_fallback) {
    // The last text has no such key at all. Both fallbacks are tried, so that a fixed answer
    // cannot pass.
    for (const char* text : {"catch_up=2\n", "catch_up=\n", "catch_up=yes\n", ""}) {
        EXPECT_TRUE(options::parse(text).flag("catch_up", true)) << text;
        EXPECT_FALSE(options::parse(text).flag("catch_up", false)) << text;
    }
    // When a key stands twice, the last line decides: the 0 wins over both the earlier 1 and the
    // fallback.
    EXPECT_FALSE(options::parse("catch_up=1\ncatch_up=0\n").flag("catch_up", true));
}

// Setting keys keeps every other line as it stood, in its place.
TEST(options_file, setting_keys_keeps_the_other_lines) {
    options changed = options::parse(edited);
    changed.set("catch_up", "0");
    // Two lines become one value: the first line is rewritten where it stands and the second goes.
    // A key not yet in the text, as new_key below, is added at the end.
    changed.set_all("link_unchanged", {"/d"});
    changed.set("new_key", "x");
    EXPECT_EQ(changed.text(), "# mine\n\ncatch_up=0\nno equals sign\nfuture_key=a=b\n"
                              "link_unchanged=/d\n=orphan value\nnew_key=x\n");
    changed.set_all("link_unchanged", {});
    EXPECT_EQ(changed.values("link_unchanged"), std::vector<std::string>{});
}

TEST(options_file, round_trips_through_the_program_folder) {
    const test::temp_folder folder;
    // A file that does not exist is not an unreadable one; it reads as options with nothing set.
    const options_read none = read_options(folder.path());
    EXPECT_FALSE(none.unreadable);
    EXPECT_FALSE(none.found.flag("catch_up", false));

    options written = options::parse("kept=as it was\n");
    written.set("catch_up", "1");
    ASSERT_TRUE(write_options(folder.path(), written));
    // Written in the system's line ends; a line read with either end is taken alike.
    const std::string end =
        platform::native_profile() == platform::platform_profile::windows ? "\r\n" : "\n";
    EXPECT_EQ(test::file_text(folder / options_file_name),
              "kept=as it was" + end + "catch_up=1" + end);
    EXPECT_TRUE(read_options(folder.path()).found.flag("catch_up", false));
}

// The report address's path is a secret: while the file holds it, only its owner may read it.
TEST(options_file, a_file_holding_a_report_address_is_its_owners_alone) {
    const test::temp_folder folder;
    // Masks out the owner's bits and keeps those of group and others. The status is read anew on
    // each call, so the answer belongs to the latest write.
    const auto others = [&] {
        const auto perms = std::filesystem::status(folder / options_file_name).permissions();
        return perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all);
    };
    options written = options::parse("catch_up=1\n");
    ASSERT_TRUE(write_options(folder.path(), written));
    const bool posix = platform::native_profile() == platform::platform_profile::posix;
    if (posix) {
        // Shows that files made here are normally open to others, so the closed permissions
        // further down come from the address. It also means that the second write has to narrow a
        // file that already exists.
        EXPECT_NE(others(), std::filesystem::perms::none);
    }
    written.set(report_url_key, "https://hc.example/secret");
    ASSERT_TRUE(write_options(folder.path(), written));
    EXPECT_EQ(read_options(folder.path()).found.value(report_url_key), "https://hc.example/secret");
    // Checked on POSIX only, since Windows does not map its access rules to group and other bits.
    if (posix) {
        EXPECT_EQ(others(), std::filesystem::perms::none);
    }
}

} // namespace
} // namespace telmaris::taskstore
