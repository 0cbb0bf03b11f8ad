// Dated copies of a destination that links unchanged files, through the built Monitor.exe and
// job_runner.exe: the runner walks the source itself, linking each file of the same size, last
// write time and attributes as in the copy before and copying every other.
#include "tests/e2e/linked_copies.h"
#include "tests/platform/directory_links_win.h"
#include "tests/support/eventually.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <windows.h>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::eventually;
using test::file_text;
using test::link_count;
using test::names_in;
using test::same_file;
using test::write_file;

// A failed query returns INVALID_FILE_ATTRIBUTES, which has every bit set, so a path that is not
// there counts as read-only. A test expecting true therefore needs another check that the file
// exists, as link_count gives for mode.txt.
bool read_only(const fs::path& path) {
    return (::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
}

// Holds no state of its own: it adds to the shared fixture one fixed edit of the source, so that
// the tests calling it can rely on the same set of changed, missing and new files.
class linked_copies : public test::linked_copies {
protected:
    /// The source changed between two copies: content of the same size at a later time, an
    /// attribute, a file gone and one new.
    void change_source() {
        // Read before the write, which would replace it with the present time.
        const fs::file_time_type was = fs::last_write_time(src / "changed.txt");
        // Three bytes, as "old" was, so the size alone cannot give the change away.
        write_file(src / "changed.txt", "odd");
        // Set a full hour ahead, so the times differ however quickly the write follows the first
        // copy.
        fs::last_write_time(src / "changed.txt", was + std::chrono::hours(1));
        ::SetFileAttributesW((src / "mode.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        fs::remove(src / "gone.txt");
        write_file(src / "new.txt", "fresh");
    }
};

TEST_F(linked_copies, the_second_copy_shares_what_did_not_change_and_the_first_stays_as_it_was) {
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    // The first copy is given an old date, which leaves the second run's copy as the one
    // todays_copy finds.
    const fs::path first = made_on("01.01.2020", disk / "dest");
    change_source();
    ASSERT_EQ(run_once(), 0);

    const fs::path second = todays_copy(disk / "dest");
    for (const char* shared : {"same.txt", "sub/deep.txt"}) {
        EXPECT_TRUE(same_file(first / shared, second / shared)) << shared;
        // One name in each of the two copies. A third would mean that the source's own file had
        // been linked in as well.
        EXPECT_EQ(link_count(second / shared), 2u) << shared;
    }
    for (const char* own : {"changed.txt", "mode.txt", "new.txt"}) {
        EXPECT_EQ(link_count(second / own), 1u) << own;
    }
    EXPECT_EQ(file_text(second / "changed.txt"), "odd");
    EXPECT_EQ(file_text(first / "changed.txt"), "old");
    EXPECT_TRUE(read_only(second / "mode.txt"));
    // Attributes belong to the file and not to its name, so had mode.txt been linked, the first
    // copy's would have turned read-only too.
    EXPECT_FALSE(read_only(first / "mode.txt"));
    EXPECT_EQ(file_text(first / "gone.txt"), "gone");
    EXPECT_FALSE(fs::exists(second / "gone.txt"));
    EXPECT_EQ(ledger(), recorded({first, second}));
    const std::vector<std::string> made = journal_details(taskstore::journal_event::job_succeeded);
    // Stops the test here on a wrong count, since made[1] is read next.
    ASSERT_EQ(made.size(), 2u);
    // Linked are same.txt and sub/deep.txt; copied are changed.txt, mode.txt and new.txt. Of the
    // 12 bytes "odd" takes 3 and "fresh" 5, which leaves 4 for mode.txt.
    EXPECT_TRUE(made[1].ends_with("; 2 files linked to the copy before, 3 copied, 12 new bytes"))
        << made[1];
}

TEST_F(linked_copies, with_the_option_off_every_copy_is_made_whole) {
    // The option names another folder than the one copied to, so it must have no effect on the
    // copies in dest.
    link_unchanged(disk / "elsewhere");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path second = todays_copy(disk / "dest");
    EXPECT_FALSE(same_file(first / "same.txt", second / "same.txt"));
    EXPECT_EQ(link_count(second / "same.txt"), 1u);
    EXPECT_EQ(file_text(second / "same.txt"), "unchanged");
}

TEST_F(linked_copies, hard_links_inside_the_source_stay_links_in_the_copy) {
    fs::create_hard_link(src / "same.txt", src / "twin.txt");
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    made_on("01.01.2020", disk / "dest");
    // Written after the first copy and through one name only, yet same.txt changes with it.
    // Neither name matches the copy before any longer, so the pair has to be copied anew and
    // joined again within the new copy.
    write_file(src / "twin.txt", "both names see this");
    ASSERT_EQ(run_once(), 0);
    const fs::path second = todays_copy(disk / "dest");
    EXPECT_TRUE(same_file(second / "same.txt", second / "twin.txt"));
    EXPECT_EQ(file_text(second / "same.txt"), "both names see this");
}

TEST_F(linked_copies, rotating_the_oldest_copy_out_leaves_the_others_whole) {
    link_unchanged(disk / "dest");
    save_keeping(2, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    made_on("01.01.2020", disk / "dest");
    ASSERT_EQ(run_once(), 0);
    // A second old date, later than the first, makes this the middle of three copies and leaves
    // 01.01.2020 as the one to go when two are kept.
    const fs::path middle = made_on("02.01.2020", disk / "dest");
    change_source();
    ASSERT_EQ(run_once(), 0);
    const fs::path newest = todays_copy(disk / "dest");

    // Polled, as the old copy may still be there when the run returns. Comparing the whole list
    // also shows that neither of the other two was deleted.
    ASSERT_TRUE(eventually([&] {
        return names_in(disk / "dest") ==
               std::vector<std::string>{middle.filename().string(), newest.filename().string()};
    })) << "the oldest copy is not deleted";
    EXPECT_EQ(ledger(), recorded({middle, newest}));
    EXPECT_TRUE(same_file(middle / "same.txt", newest / "same.txt"));
    // Three copies shared this file; with the oldest gone, the names in middle and newest remain.
    EXPECT_EQ(link_count(newest / "same.txt"), 2u) << "the deleted copy's link is gone";
    // Deleting a linked file drops one name, and the content lives on while another name is left.
    // The texts show that nothing was emptied or overwritten through the names removed.
    for (const auto& [path, text] :
         std::vector<std::pair<fs::path, std::string>>{{middle / "same.txt", "unchanged"},
                                                       {middle / "changed.txt", "old"},
                                                       {middle / "gone.txt", "gone"},
                                                       {middle / "sub" / "deep.txt", "deep"},
                                                       {newest / "changed.txt", "odd"},
                                                       {newest / "sub" / "deep.txt", "deep"}}) {
        EXPECT_EQ(file_text(path), text) << path;
    }
}

// What stands in the copy before where its own folder or file was when the next copy is made.
struct planted_row {
    // Also the suffix of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Returns false when the setup fails, which ends the test before the second run.
    std::function<bool(const fs::path& previous, const fs::path& src)> plant;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const planted_row& row, std::ostream* out) {
    *out << row.name;
}

class planted_in_the_copy_before : public linked_copies,
                                   public testing::WithParamInterface<planted_row> {};

// Whatever is planted, no file of the next copy is one of the source's own: an edit of the source
// never reaches the backup.
TEST_P(planted_in_the_copy_before, no_file_of_the_new_copy_is_one_of_the_source_files) {
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", disk / "dest");
    // Planted only once the first copy is finished and dated, so the next run meets it as the copy
    // before.
    ASSERT_TRUE(GetParam().plant(first, src));
    ASSERT_EQ(run_once(), 0);

    const fs::path second = todays_copy(disk / "dest");
    std::set<std::string> source_files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
        // Identities are compared and not paths, because a hard link has a path of its own while
        // being the same file.
        source_files.insert(platform::entry_identity(entry.path()).value_or(""));
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(second)) {
        EXPECT_FALSE(source_files.contains(platform::entry_identity(entry.path()).value_or("")))
            << entry.path();
    }
    for (const auto& [name, text] : std::vector<std::pair<const char*, std::string>>{
             {"same.txt", "unchanged"}, {"changed.txt", "old"}, {"sub/deep.txt", "deep"}}) {
        // The files must also be present with the right content, so a copy that merely left out
        // the doubtful ones would fail.
        EXPECT_EQ(file_text(second / name), text) << name;
    }
    // An edit in place would show through any name the new copy shared with the source.
    write_file(src / "sub" / "deep.txt", "edited after the copy");
    EXPECT_EQ(file_text(second / "sub" / "deep.txt"), "deep");
}

INSTANTIATE_TEST_SUITE_P(
    linked_copies, planted_in_the_copy_before,
    testing::Values(planted_row{"sub_is_a_directory_link_to_the_source_sub",
                                [](const fs::path& previous, const fs::path& src) {
                                    // Through the link, previous/sub/deep.txt is the source's own
                                    // file, so its size, time and attributes match perfectly, and
                                    // linking to it would tie the new copy to the source.
                                    fs::remove_all(previous / "sub");
                                    return test::make_directory_link(src / "sub", previous / "sub");
                                }},
                    planted_row{"a_file_is_a_second_name_of_another_source_file",
                                [](const fs::path& previous, const fs::path& src) {
                                    // Its last write time kept to the last bit.
                                    if (::CopyFileW((src / "same.txt").c_str(),
                                                    (src / "like same.txt").c_str(), TRUE) == 0) {
                                        return false;
                                    }
                                    // Frees the name, as a hard link cannot be made over an
                                    // existing file. Only the copy's name goes; the source is
                                    // untouched.
                                    fs::remove(previous / "same.txt");
                                    // CopyFileW carries over time and attributes, so this file
                                    // passes for an unchanged same.txt although it is another file
                                    // of the source.
                                    fs::create_hard_link(src / "like same.txt",
                                                         previous / "same.txt");
                                    return true;
                                }},
                    planted_row{"a_file_is_a_second_name_of_the_source_file",
                                [](const fs::path& previous, const fs::path& src) {
                                    fs::remove(previous / "same.txt");
                                    // Throws on failure, so true is returned only when the link
                                    // stands.
                                    fs::create_hard_link(src / "same.txt", previous / "same.txt");
                                    return true;
                                }}),
    [](const testing::TestParamInfo<planted_row>& row) { return row.param.name; });

// A file another program holds without sharing cannot be read: the walk goes on without it, and
// the copy is kept and credited, the file named, as xcopy's would be.
TEST_F(linked_copies, a_file_in_use_is_left_out_and_named) {
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", disk / "dest");
    write_file(src / "in use.txt", "s");
    // Share mode 0 refuses other attempts to open the file for reading while this handle is open,
    // so it is held for the whole run.
    const HANDLE in_use = ::CreateFileW((src / "in use.txt").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(in_use, INVALID_HANDLE_VALUE);
    // The status is kept and checked after the handle is closed, since a failed ASSERT leaves the
    // test at once.
    const int status = run_once();
    ::CloseHandle(in_use);

    ASSERT_EQ(status, 1) << "a copy that left a file out is told to the caller";
    const fs::path second = todays_copy(disk / "dest");
    EXPECT_TRUE(same_file(first / "same.txt", second / "same.txt"));
    EXPECT_FALSE(fs::exists(second / "in use.txt"));
    EXPECT_EQ(ledger(), recorded({first, second}));
    EXPECT_EQ(
        told_left_out(),
        (std::vector<std::pair<taskstore::journal_event, std::string>>{
            {taskstore::journal_event::job_succeeded_with_errors, platform::path_text(second)},
            {taskstore::journal_event::file_unreadable, platform::path_text(src / "in use.txt")}}));
}

} // namespace

unsigned test::link_count(const fs::path& path) {
    // Asking for attributes only, and sharing everything, lets the open succeed beside other users
    // of the file. A link is opened itself and not followed. Without FILE_FLAG_BACKUP_SEMANTICS
    // the path must be a file, not a folder.
    const HANDLE file = ::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // Zeroed, so a failed read returns 0, a count no existing file has.
    BY_HANDLE_FILE_INFORMATION information{};
    const bool read =
        file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &information) != 0;
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(read) << path;
    return static_cast<unsigned>(information.nNumberOfLinks);
}

} // namespace telmaris
