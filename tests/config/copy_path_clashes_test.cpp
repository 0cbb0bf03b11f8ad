/*
 * Checks which items of a task would put their copies at the same path on a given day. Each case
 * lists its items, table_of numbers them from 1, and the whole list of clashes is compared, so an
 * extra clash fails as much as a missing one. The profile of the case, not the running system,
 * sets the path rules.
 */
#include "config/copy_path_clashes.h"
#include "tests/support/task_items.h"

#include <gtest/gtest.h>
#include <vector>

namespace telmaris::config {
namespace {

using platform::platform_profile;
using taskstore::task_item;

taskstore::task_table table_of(const std::vector<task_item>& items) {
    taskstore::task_table table;
    for (const task_item& item : items) {
        // The count goes up first because items are numbered from 1: the first one lands in
        // item(1).
        ++table.kolvo;
        table.item(table.kolvo) = item;
    }
    return table;
}

// Works on its own copy of the item and dates destination 1 alone.
task_item dated(task_item item) {
    item.add_date1 = 1;
    return item;
}

struct clash_case {
    const char* name;
    std::vector<task_item> items;
    platform_profile profile;
    // The two item numbers, lower first, and the shared path.
    std::vector<copy_path_clash> expected;
};

TEST(copy_path_clashes, items_clash_only_where_their_copies_share_a_path) {
    using test::item;
    // Fixes the date in the dated names, as in Docs_08.04.2021.
    const taskstore::calendar_date today{2021, 4, 8};
    // Its first destination is on another drive, so it can clash only through dest2.
    task_item second_destination = item("C:\\Work\\Docs", 2, "E:\\");
    second_destination.dest2 = "D:\\Backup\\";
    task_item archived = item("C:\\Work\\Docs", 2, "D:\\Backup\\");
    archived.arc_on1 = 1;
    archived.arc_cmd1 = "C:\\7z.exe a";

    // A trailing backslash makes no difference to a destination. Where two paths differ in letter
    // case, the clash is reported in the first item's spelling. The unrelated item between the two
    // that clash shows that numbers are those of the table, hence 1 and 3.
    const clash_case cases[] = {
        {"same name, same folder",
         {item("C:\\Home\\Docs", 2, "D:\\Backup\\"), item("C:\\Work\\Docs", 2, "D:\\Backup")},
         platform_profile::windows,
         {{1, 2, "D:\\Backup\\Docs"}}},
        {"both dated on the same day",
         {dated(item("C:\\Home\\Docs", 2, "D:\\B\\")), dated(item("C:\\Work\\Docs", 2, "D:\\B\\"))},
         platform_profile::windows,
         {{1, 2, "D:\\B\\Docs_08.04.2021"}}},
        {"one dated, one not",
         {dated(item("C:\\Home\\Docs", 2, "D:\\B\\")), item("C:\\Work\\Docs", 2, "D:\\B\\")},
         platform_profile::windows,
         {}},
        {"other names",
         {item("C:\\Home\\Docs", 2, "D:\\B\\"), item("C:\\Home\\Mail", 2, "D:\\B\\")},
         platform_profile::windows,
         {}},
        {"one's first destination is the other's second",
         {item("C:\\Home\\Docs", 2, "D:\\Backup\\"), item("C:\\x", 1, "F:\\"), second_destination},
         platform_profile::windows,
         {{1, 3, "D:\\Backup\\Docs"}}},
        {"an archive is another file than a folder",
         {item("C:\\Home\\Docs", 2, "D:\\Backup\\"), archived},
         platform_profile::windows,
         {}},
        {"letter case on windows",
         {item("C:\\Home\\Docs", 2, "D:\\Backup\\"), item("C:\\Work\\DOCS", 2, "d:\\backup\\")},
         platform_profile::windows,
         {{1, 2, "D:\\Backup\\Docs"}}},
        {"letter case on posix",
         {item("/home/docs", 2, "/backup"), item("/work/Docs", 2, "/backup")},
         platform_profile::posix,
         {}},
        {"no destination set",
         {item("C:\\Home\\Docs", 2), item("C:\\Work\\Docs", 2)},
         platform_profile::windows,
         {}},
    };
    for (const clash_case& c : cases) {
        EXPECT_EQ(find_copy_path_clashes(table_of(c.items), today, c.profile), c.expected)
            << c.name;
    }
}

} // namespace
} // namespace telmaris::config
