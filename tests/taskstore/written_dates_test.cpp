#include "taskstore/written_dates.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace telmaris::taskstore {
namespace {

task_table three_items(const char* date) {
    task_table table;
    table.mode = 2;
    table.kolvo = 3;
    const char* sources[] = {"/a", "/b", "/c"};
    for (int k = 1; k <= 3; ++k) {
        table.item(k).source = sources[k - 1];
        table.item(k).kind = 2;
        table.item(k).frequency = 1;
        table.item(k).run_date = date;
        table.item(k).run_time = "10:30";
    }
    return table;
}

struct date_case {
    const char* what;
    int edited_item;        // 0: none; its date is the user's 30.04.2021
    const char* written;    // what the runner wrote for every item
    std::vector<int> taken; // the items that take it
};

// The baseline and the editor's table start alike; only the date fields decide.
TEST(written_dates, an_item_takes_the_written_date_unless_its_own_date_was_changed) {
    const date_case cases[] = {
        {"nothing edited", 0, "09.04.2021", {1, 2, 3}},
        {"item 2's date edited", 2, "09.04.2021", {1, 3}},
        {"the files hold the same date", 0, "08.04.2021", {}},
        {"the files hold no date", 0, "", {}},
        {"the files hold a date text the runner never writes", 0, "9.4.21", {}},
    };
    for (const date_case& c : cases) {
        const task_table baseline = three_items("08.04.2021");
        task_table table = baseline;
        table.item(3).run_time = "11:45"; // another field of the schedule is no date of the user's
        if (c.edited_item != 0) {
            table.item(c.edited_item).run_date = "30.04.2021";
        }
        item_origins origins;
        origins.reset(3);
        const task_table on_disk = three_items(c.written);
        std::vector<written_date> expected;
        for (const int k : c.taken) {
            expected.push_back({k, c.written});
        }
        EXPECT_EQ(written_dates(table, baseline, origins, on_disk,
                                map_file_items(table, origins, on_disk)),
                  expected)
            << c.what;
    }
}

// Item 1 deleted and an item added since the load; another save moved /c before /b meanwhile.
TEST(written_dates, dates_follow_their_items_wherever_they_stand) {
    const task_table baseline = three_items("08.04.2021");
    task_table table = baseline;
    table.item(1) = table.item(2);
    table.item(2) = table.item(3);
    table.item(3) = baseline.item(1);
    table.item(3).source = "/new";
    item_origins origins;
    origins.reset(3);
    origins.deleted(1, 3);
    origins.added(3);

    task_table on_disk = three_items("08.04.2021");
    on_disk.item(1) = baseline.item(1);
    on_disk.item(2) = baseline.item(3);
    on_disk.item(2).run_date = "12.04.2021";
    on_disk.item(3) = baseline.item(2);
    on_disk.item(3).run_date = "11.04.2021";
    EXPECT_EQ(
        written_dates(table, baseline, origins, on_disk, map_file_items(table, origins, on_disk)),
        (std::vector<written_date>{{2, "12.04.2021"}, {1, "11.04.2021"}}));
}

} // namespace
} // namespace telmaris::taskstore
