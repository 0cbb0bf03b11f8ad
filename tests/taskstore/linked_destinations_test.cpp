/*
 * Checks the option that links a copy's unchanged files to the copy before: which folders and
 * items it covers, how its lines are edited, and how the result is told. The count of new bytes
 * travels as text: outcome_entries writes it into the journal detail, new_bytes_of reads it back,
 * and last_copy_text shows it in Russian. The English wording of that detail is therefore also a
 * format, and its writer and readers have to change together.
 */
#include "taskstore/last_copies.h"
#include "taskstore/linked_destinations.h"
#include "taskstore/outcome_entry.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

using platform::platform_profile;

TEST(linked_destinations, folders_are_compared_as_paths) {
    struct folder_case {
        std::string_view a;
        std::string_view b;
        platform_profile profile;
        bool same;
    };
    // A closing slash is ignored, yet the root "/" still equals itself and an empty path is not
    // "/b". Names are compared whole, so neither "D:\Backup2" nor a folder inside "D:\Backup"
    // counts as "D:\Backup". Only the Windows profile ignores letter case and slash direction.
    const folder_case cases[] = {
        {"/b", "/b/", platform_profile::posix, true},
        {"/b/", "/b/", platform_profile::posix, true},
        {"/", "/", platform_profile::posix, true},
        {"/b", "/B", platform_profile::posix, false},
        {"/b", "/bb", platform_profile::posix, false},
        {"/b", "", platform_profile::posix, false},
        {"D:\\Backup", "d:/backup\\", platform_profile::windows, true},
        {"D:\\Backup", "D:\\Backup\\Old", platform_profile::windows, false},
        {"D:\\Backup", "D:\\Backup2", platform_profile::windows, false},
    };
    for (const folder_case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
        EXPECT_EQ(same_folder(c.a, c.b, c.profile), c.same);
    }
}

TEST(linked_destinations, only_dated_folder_copies_into_a_listed_folder_are_linked) {
    // The list says "/b/" and the item "/b", so the lookup has to compare folders as paths and not
    // as strings.
    const options listed = options::parse("link_unchanged=/b/\nlink_unchanged=/c\n");
    task_item item;
    item.source = "/docs";
    item.kind = 2;
    item.dest1 = "/b";
    item.add_date1 = 1;
    item.dest2 = "/other";
    item.add_date2 = 1;
    EXPECT_TRUE(links_copies(listed, item, 1, platform_profile::posix));
    EXPECT_FALSE(links_copies(listed, item, 2, platform_profile::posix)) << "not listed";

    // Each variant differs from the accepted item in one respect: no date in the name, packed by
    // an archiver, or a single file instead of a folder. Being listed does not help an item that
    // may_link turns down.
    task_item undated = item;
    undated.add_date1 = 0;
    task_item packed = item;
    packed.arc_on1 = 1;
    packed.arc_cmd1 = "7zz a";
    task_item file = item;
    file.kind = 1;
    for (const task_item& cannot : {undated, packed, file}) {
        EXPECT_FALSE(may_link(cannot, 1));
        EXPECT_FALSE(links_copies(listed, cannot, 1, platform_profile::posix));
    }
}

TEST(linked_destinations, setting_one_folder_keeps_every_other_line) {
    options read = options::parse("# mine\ncatch_up=1\nlink_unchanged=/b/\nlink_unchanged=/c\n");
    set_links_unchanged(read, "/b", true, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\ncatch_up=1\nlink_unchanged=/b/\nlink_unchanged=/c\n")
        << "a folder listed already is left as it is written";
    // The added folder goes after the last link_unchanged line, and removing "/b" also finds the
    // line written as "/b/".
    set_links_unchanged(read, "/d", true, platform_profile::posix);
    set_links_unchanged(read, "/b", false, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\ncatch_up=1\nlink_unchanged=/c\nlink_unchanged=/d\n");
    set_links_unchanged(read, "/c", false, platform_profile::posix);
    set_links_unchanged(read, "/d/", false, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\ncatch_up=1\n");
}

TEST(linked_destinations, a_linked_copy_tells_its_new_bytes_in_the_journal) {
    jobs::job_outcome made;
    made.state = jobs::job_state::succeeded;
    made.started = 10;
    made.ended = 12;
    // The three numbers are files linked, files copied and new bytes, in the order the detail
    // tells them.
    made.linked = jobs::link_counts{19999, 1, 421888};
    const std::vector<journal_entry> entries = outcome_entries(made);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].detail,
              "took 2 s; 19999 files linked to the copy before, 1 copied, 421888 new bytes");
    EXPECT_EQ(new_bytes_of(entries[0].detail), 421888);
    // Without a readable number the answer is nullopt, not 0, since 0 is a true count for a linked
    // copy that added nothing.
    for (std::string_view whole : {"took 2 s", " new bytes", "took 2 s; x new bytes"}) {
        EXPECT_EQ(new_bytes_of(whole), std::nullopt) << whole;
    }
}

TEST(linked_destinations, the_status_tells_what_a_linked_copy_added) {
    // Units step by 1024: 421888 / 1024 = 412, shown as "412,0 кБ" with a decimal comma. Below
    // 1024 the bytes are shown whole.
    const std::pair<long long, std::string> sizes[] = {
        {0, "новых данных: 0 байт"},
        {48, "новых данных: 48 байт"},
        {421888, "новых данных: 412,0 кБ"},
        {1024 * 1024, "новых данных: 1,0 МБ"},
        {25LL * 1024 * 1024 * 1024, "новых данных: 25,0 ГБ"},
    };
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(new_data_text(bytes), text) << bytes;
    }
    const std::string linked =
        "took 2 s; 5 files linked to the copy before, 1 copied, 421888 new bytes";
    EXPECT_EQ(
        last_copy_text(1, last_copy{"2026-12-22 09:00:01", journal_event::job_succeeded, linked}),
        "Копия 1: 22.12.2026 09:00 — успешно, новых данных: 412,0 кБ");
    // A detail without a byte count gives the same line with the new data part left off.
    EXPECT_EQ(last_copy_text(
                  2, last_copy{"2026-12-22 09:00:01", journal_event::job_succeeded, "took 2 s"}),
              "Копия 2: 22.12.2026 09:00 — успешно");
}

} // namespace
} // namespace telmaris::taskstore
