// The fault table's rows that need what only this system has: symbolic links and a disk that
// fills, mounted for the row. A canary tree outside every destination must survive every row.
#include "taskstore/copy_ledger.h"
#include "tests/e2e/monitor_faults.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::monitor_faults;
using test::names_in;
using test::write_file;

// Run as a user who cannot read one of its files, the copy of x/docs into x with the date off
// would have been kept without that file and swapped in for the source: the file lost for good.
TEST_F(monitor_faults, a_copy_into_its_own_source_loses_no_unreadable_file) {
    const std::optional<test::unprivileged_user> user = test::unprivileged();
    if (!user) {
        GTEST_SKIP() << "running as root with no user nobody to become: every file is readable";
    }
    fs::create_directories(disk / "x" / "docs");
    write_file(disk / "x" / "docs" / "a.txt", "a");
    write_file(disk / "x" / "docs" / "private.txt", "private");
    taskstore::task_item item = folder_item(disk / "x" / "docs", disk / "x");
    item.add_date1 = 0;
    item.keep1 = 1;
    save({item});
    test::give_to(program.path(), *user);
    test::give_to(disk.path(), *user);
    fs::permissions(disk / "x" / "docs" / "private.txt", fs::perms::none);

    ASSERT_EQ(test::run_as(*user, [&] { return run_once(); }), 1) << "refused, so a failure";
    fs::permissions(disk / "x" / "docs" / "private.txt", fs::perms::owner_read);
    EXPECT_EQ(names_in(disk / "x"), std::vector<std::string>{"docs"});
    EXPECT_EQ(names_in(disk / "x" / "docs"), (std::vector<std::string>{"a.txt", "private.txt"}));
    EXPECT_EQ(file_text(disk / "x" / "docs" / "private.txt"), "private");
}

TEST_F(monitor_faults, crafted_ledger_records_delete_nothing_outside_a_copy) {
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "a.txt", "a");
    const fs::path dest = disk / "dest";
    write_file(dest / "user's own file.txt", "mine");
    fs::create_directory_symlink(canary.path() / "deep", dest / "link");
    taskstore::task_item item = folder_item(disk / "src", dest);
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    // Each run rotates out the oldest record: one crafted record per run.
    const std::vector<std::string> crafted = {(dest / "link" / ".." / "deep").string(),
                                              dest.string(),
                                              dest.string() + "/",
                                              "deep",
                                              (dest / "link" / "victim.txt").string(),
                                              (dest / "link").string() + "/../x"};
    taskstore::copy_ledger records;
    for (const std::string& path : crafted) {
        records.push_back({1, 1, path});
    }
    ASSERT_TRUE(taskstore::write_ledger(program.path(), records));
    for (std::size_t run = 0; run < crafted.size(); ++run) {
        SCOPED_TRACE(crafted[run]);
        ASSERT_EQ(run_once(), 0);
        EXPECT_EQ(file_text(dest / "user's own file.txt"), "mine");
        EXPECT_TRUE(fs::is_symlink(dest / "link"));
    }
    // Every crafted record is gone; each run of the day recorded the day's one copy.
    const taskstore::copy_ledger left = ledger();
    EXPECT_EQ(left.size(), crafted.size());
    for (const taskstore::ledger_record& record : left) {
        EXPECT_EQ(record.path, (dest / ("src_" + today)).string());
    }
    EXPECT_EQ(names_in(dest),
              (std::vector<std::string>{"link", "src_" + today, "user's own file.txt"}));
}

TEST_F(monitor_faults, an_unmounted_destination_is_not_made_up) {
    fs::create_directories(disk / "src");
    save({folder_item(disk / "src", disk / "media" / "usb" / "backup")});
    ASSERT_EQ(run_once(), 1);
    EXPECT_FALSE(fs::exists(disk / "media"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    EXPECT_FALSE(fs::exists(program / "past_copys.ini"));
}

TEST_F(monitor_faults, a_full_disk_leaves_no_partial_copy_and_gives_the_space_back) {
    const fs::path small = disk / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a tmpfs is not allowed here; the disk-full row is not tested";
    }
    struct unmount {
        fs::path at;
        ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount_at_end{small};
    fs::create_directories(small / "dest");
    fs::create_directories(small / "dest" / "src_01.01.2020");
    write_file(small / "dest" / "src_01.01.2020" / "good.txt", "good");
    fs::create_directories(disk / "src");
    write_file(disk / "src" / "big.bin", std::string(3 * 1024 * 1024, 'x'));
    taskstore::task_item item = folder_item(disk / "src", small / "dest");
    item.keep1 = 1;
    item.made1 = 1;
    save({item});
    const std::string old_copy = (small / "dest" / "src_01.01.2020").string();
    ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, old_copy}}));

    for (int day = 0; day < 3; ++day) {
        ASSERT_EQ(run_once(), 1);
        EXPECT_EQ(names_in(small / "dest"), (std::vector<std::string>{"src_01.01.2020"}));
        EXPECT_EQ(file_text(small / "dest" / "src_01.01.2020" / "good.txt"), "good");
    }
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, old_copy}}));
    EXPECT_EQ(loaded().item(1).made1, 1);
}

} // namespace
} // namespace telmaris
