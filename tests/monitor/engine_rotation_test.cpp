// The rotation through the engine: what it never deletes, and what it does with records that fail
// its checks.
#include "platform/file_ops.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "tests/monitor/engine_fixture.h"
#include "tests/support/files.h"

namespace telmaris::monitor {
namespace {

namespace fs = std::filesystem;
using jobs::job_state;

class rotation_safety_test : public engine_fixture {};

// The date off, every run writes the same path: the oldest record names the copy being made.
TEST_F(rotation_safety_test, never_deletes_the_path_the_run_is_writing) {
    taskstore::task_item& item = add_daily_item(1);
    item.add_date1 = 0;
    engine runner = loaded_engine();
    for (int day = 0; day < 3; ++day) {
        run_day(runner, day);
    }
    EXPECT_TRUE(fs::exists(on_disk("b1/docs/sub/b.txt")));
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs")}));
    // The fake makes the copy only after the tick credited it: a copy set aside then is gone
    // from the disk all the same, only under another name.
    EXPECT_TRUE(starter.deletions.empty()) << "the copy being written was set aside";
}

TEST_F(rotation_safety_test, two_runs_in_one_day_do_not_delete_the_copy_they_share) {
    add_daily_item(1).frequency = 0;
    engine runner = loaded_engine();
    run_day(runner, 0);
    run_day(runner, 0);
    EXPECT_TRUE(fs::exists(on_disk("b1/docs_08.04.2021/a.txt")));
}

TEST_F(rotation_safety_test, record_outside_the_destination_is_dropped_and_kept) {
    add_daily_item(1).made1 = 1;
    make_copy(disk / "elsewhere");
    make_copy(disk / "b1");
    ASSERT_TRUE(taskstore::write_ledger(
        folder.path(),
        {{1, 1, on_disk("elsewhere")}, {1, 1, on_disk("b1")}, {1, 1, on_disk("b1/../elsewhere")}}));
    engine runner = loaded_engine();
    for (int day = 0; day < 3; ++day) {
        run_day(runner, day);
    }
    EXPECT_TRUE(fs::exists(on_disk("elsewhere/sub/b.txt")));
    EXPECT_TRUE(fs::exists(on_disk("b1/sub/b.txt")));
    // One record goes per run, so the three bad ones took three runs to leave.
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_08.04.2021"),
                                                        on_disk("b1/docs_09.04.2021"),
                                                        on_disk("b1/docs_10.04.2021")}));
}

TEST_F(rotation_safety_test, damaged_ledger_is_left_alone_and_nothing_deleted) {
    add_daily_item(1).made1 = 1;
    make_copy(disk / "b1" / "docs_01.04.2021");
    const std::string damaged = "1\r\n1\r\n\"" + on_disk("b1/docs_01.04.2021") + "\"\r\n1\r\n";
    std::ofstream(folder / taskstore::ledger_file_name, std::ios::binary) << damaged;
    engine runner = loaded_engine();
    run_day(runner, 0);

    EXPECT_EQ(test::file_text(folder / taskstore::ledger_file_name), damaged);
    EXPECT_TRUE(fs::exists(on_disk("b1/docs_01.04.2021")));
}

TEST_F(rotation_safety_test, old_copy_stays_when_the_new_ledger_cannot_be_written) {
    add_daily_item(1);
    engine runner = loaded_engine();
    run_day(runner, 0);
    // Nothing can be renamed over a folder, so the new ledger never gets its name.
    fs::create_directories(folder / taskstore::new_ledger_file_name / "in_the_way");
    run_day(runner, 1);

    EXPECT_TRUE(fs::exists(on_disk("b1/docs_08.04.2021/sub/b.txt")));
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_08.04.2021")}));
}

TEST_F(rotation_safety_test, missing_ledger_is_an_empty_one) {
    add_daily_item(1).made1 = 1;
    engine runner = loaded_engine();
    run_day(runner, 0);
    EXPECT_EQ(ledger_paths(), (std::vector<std::string>{on_disk("b1/docs_08.04.2021")}));
}

} // namespace
} // namespace telmaris::monitor
