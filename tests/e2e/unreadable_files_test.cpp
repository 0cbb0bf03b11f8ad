// A source folder holding a file its user cannot read, through the built Monitor and job runner
// run as that user: the copy is kept and credited without it, unless something else failed too.
#include "taskstore/last_copies.h"
#include "tests/e2e/monitor_program.h"
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::write_file;

// Each test starts from a source with one readable file and secret.txt, adds what it needs, saves
// its item and then calls run_once_as_user, which closes secret.txt just before Monitor starts.
// What is checked afterwards is the disk, the ledger and the journal that run left behind.
class unreadable_files : public test::monitor_program {
protected:
    void SetUp() override {
        user = test::unprivileged();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies and
        // run_once_as_user may dereference user without a check of their own.
        if (!user) {
            GTEST_SKIP() << "running as root with no user nobody to become: every file is readable";
        }
        fs::create_directories(disk / "src");
        write_file(disk / "src" / "a.txt", "a");
        write_file(disk / "src" / "secret.txt", "s");
    }

    /// Monitor run once as the user, with the source's secret.txt unreadable to it.
    int run_once_as_user() {
        test::give_to(program.path(), *user);
        test::give_to(disk.path(), *user);
        // With no permission bits at all even the file's owner is refused. Root would still read
        // it, which is why Monitor has to run as the user and not as whoever started the test.
        fs::permissions(disk / "src" / "secret.txt", fs::perms::none);
        return test::run_as(*user, [&] { return run_once(); });
    }

    std::optional<test::unprivileged_user> user;
};

// The exit status and the credit are separate: 1 tells the caller that something was left out,
// while the ledger entry and made1 still count the copy as made.
TEST_F(unreadable_files, the_copy_is_kept_and_credited_without_the_file) {
    save({folder_item(disk / "src", disk / "dest")});
    ASSERT_EQ(run_once_as_user(), 1) << "a copy that left a file out is told to the caller";
    const fs::path copy = disk / "dest" / ("src_" + today);
    EXPECT_EQ(file_text(copy / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(copy / "secret.txt"));
    EXPECT_EQ(taskstore::read_ledger(program.path()),
              (taskstore::copy_ledger{{1, 1, copy.string()}}));
    EXPECT_EQ(loaded().item(1).made1, 1);
    // The journal tells the copy as made with errors and names the file it left out.
    EXPECT_EQ(
        told_left_out(),
        (std::vector<std::pair<taskstore::journal_event, std::string>>{
            {taskstore::journal_event::job_succeeded_with_errors, copy.string()},
            {taskstore::journal_event::file_unreadable, (disk / "src" / "secret.txt").string()}}));
}

// Which files were left out is known whatever their names, however cp quotes them.
TEST_F(unreadable_files, files_of_any_name_are_left_out_and_named) {
    // Quotes of both kinds, a leading dash, a tab, Cyrillic and a line break are what a message of
    // cp may quote, escape or split; plain2 is the ordinary name among them.
    const std::vector<std::string> unreadable = {"q'uote", "plain2",    "x\"y",     "both'\"",
                                                 "-lead",  "tab\there", "Мой файл", "line\nend"};
    for (const std::string& name : unreadable) {
        write_file(disk / "src" / name, "u");
    }
    fs::create_directories(disk / "src" / "closed");
    write_file(disk / "src" / "closed" / "inside.txt", "i");
    write_file(disk / "src" / "it's readable", "r");
    save({folder_item(disk / "src", disk / "dest")});
    test::give_to(disk.path(), *user);
    for (const std::string& name : unreadable) {
        fs::permissions(disk / "src" / name, fs::perms::none);
    }
    fs::permissions(disk / "src" / "closed", fs::perms::none);

    const int status = run_once_as_user();
    // Opened again before the assert, which may leave the test at once: a user other than root can
    // neither list nor empty a folder without permissions.
    fs::permissions(disk / "src" / "closed", fs::perms::owner_all);
    ASSERT_EQ(status, 1);
    const fs::path copy = disk / "dest" / ("src_" + today);
    EXPECT_EQ(file_text(copy / "a.txt"), "a");
    EXPECT_EQ(file_text(copy / "it's readable"), "r");
    std::vector<std::string> expected = {copy.string()};
    for (const std::string& name : unreadable) {
        EXPECT_FALSE(fs::exists(copy / name)) << name;
        expected.push_back((disk / "src" / name).string());
    }
    expected.push_back((disk / "src" / "secret.txt").string());
    // A folder that cannot be entered is told as itself; inside.txt is not expected, since nothing
    // could list it.
    expected.push_back((disk / "src" / "closed").string());
    std::vector<std::string> told;
    for (const auto& [event, path] : told_left_out()) {
        told.push_back(path);
        // The path was pushed just above, so size 1 marks the first record, the copy's own. Ten
        // file_unreadable records are to follow it: the eight names, secret.txt and closed.
        EXPECT_EQ(event, told.size() == 1 ? taskstore::journal_event::job_succeeded_with_errors
                                          : taskstore::journal_event::file_unreadable);
    }
    // The order of the left-out files does not matter, but the copy's record must stay first, so
    // both sorts begin one element in. For told that needs at least one element, hence the check
    // for empty.
    std::sort(expected.begin() + 1, expected.end());
    if (!told.empty()) {
        std::sort(told.begin() + 1, told.end());
    }
    EXPECT_EQ(told, expected);
    EXPECT_EQ(taskstore::read_ledger(program.path()),
              (taskstore::copy_ledger{{1, 1, copy.string()}}));
}

// An unreadable file alone leaves the copy standing; here the disk also runs out of room, and that
// second error must not pass as one more file left out.
TEST_F(unreadable_files, with_the_destination_full_as_well_the_copy_fails) {
    const fs::path small = disk / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a tmpfs is not allowed here; the full destination is not tested";
    }
    // Declared after the mount succeeded, so its destructor unmounts on any way out of the test, a
    // failed ASSERT included, and before the fixture itself is destroyed. MNT_DETACH lets go of
    // the mount even while something still uses it.
    struct unmount {
        fs::path at;
        ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount_at_end{small};
    fs::create_directories(small / "dest");
    // 3 MiB cannot fit on a tmpfs of 1 MiB, so the copy fails whatever the order in which the
    // files are taken.
    write_file(disk / "src" / "big.bin", std::string(3 * 1024 * 1024, 'x'));
    save({folder_item(disk / "src", small / "dest")});

    ASSERT_EQ(run_once_as_user(), 1) << "the failed copy is a failure";
    EXPECT_TRUE(fs::is_empty(small / "dest"));
    EXPECT_FALSE(fs::exists(program / "past_copys.ini"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    bool failed = false;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        // One job_failed record anywhere in the journal is enough; its place among the other
        // records is not checked.
        failed = failed || record.entry.event == taskstore::journal_event::job_failed;
    }
    EXPECT_TRUE(failed) << "the journal does not tell the copy as failed";
}

} // namespace
} // namespace telmaris
