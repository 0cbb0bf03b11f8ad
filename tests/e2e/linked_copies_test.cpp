// Dated copies of a destination that links unchanged files, through the built Monitor and job
// runner with the real rsync: each copy holds its own changed files and shares the rest with the
// copy before, which keeps its content whatever becomes of the source or the newer copy.
#include "tests/e2e/clock_set_to.h"
#include "tests/e2e/linked_copies.h"
#include "tests/support/environment_variable.h"
#include "tests/support/eventually.h"
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::eventually;
using test::file_text;
using test::link_count;
using test::names_in;
using test::same_file;
using test::write_file;

// The permission bits of the entry itself: lstat does not follow a link, and the mask drops the
// file type, so a regular file's 0100600 comes back as 0600. If lstat fails, the test is marked
// failed and the zeroed struct gives mode 0.
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// Takes the place of the shared fixture of the same name for the tests below, adding the need for
// a real rsync and a fixed starting mode for mode.txt.
class linked_copies : public test::linked_copies {
protected:
    void SetUp() override {
        if (!test::on_path("rsync")) {
            GTEST_SKIP() << "rsync is not installed; scripts/install_dependencies.sh installs it";
        }
        // Set outright, because the mode of a newly written file depends on the umask; the first
        // copy is later expected to hold exactly 0644 after the source has gone to 0600.
        fs::permissions(src / "mode.txt", fs::perms(0644));
    }

    /// The source changed between two copies: content, a mode, a file gone and one new.
    void change_source() {
        // From 3 bytes to 11, so rsync sees the change by size even when both writes carry the
        // same time.
        write_file(src / "changed.txt", "new content");
        // The content stays as it was. A mode belongs to the file and not to one of its names, so
        // this file cannot be shared with a copy that must keep the old mode.
        fs::permissions(src / "mode.txt", fs::perms(0600));
        fs::remove(src / "gone.txt");
        write_file(src / "new.txt", "fresh");
    }
};

// Two runs on one real day stand for two days: made_on renames the first copy and its ledger
// record to an older date, which frees today's name for the second run and leaves the first as the
// copy to link from. Keeping 3 means neither of the two is rotated out.
TEST_F(linked_copies, the_second_copy_shares_what_did_not_change_and_the_first_stays_as_it_was) {
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", disk / "dest");
    change_source();
    ASSERT_EQ(run_once(), 0);

    const fs::path second = disk / "dest" / ("src_" + today);
    for (const char* shared : {"same.txt", "sub/deep.txt"}) {
        EXPECT_TRUE(same_file(first / shared, second / shared)) << shared;
        // Two names are the first copy's and the second's. A third would mean that the source's
        // own file had been linked in.
        EXPECT_EQ(link_count(second / shared), 2u) << shared;
    }
    // mode.txt is here although its bytes are the same: linked, it would have given the first copy
    // the new mode too.
    for (const char* own : {"changed.txt", "mode.txt", "new.txt"}) {
        EXPECT_EQ(link_count(second / own), 1u) << own;
    }
    EXPECT_EQ(file_text(second / "changed.txt"), "new content");
    EXPECT_EQ(file_text(first / "changed.txt"), "old");
    EXPECT_EQ(mode_of(second / "mode.txt"), 0600u);
    EXPECT_EQ(mode_of(first / "mode.txt"), 0644u);
    EXPECT_EQ(file_text(first / "gone.txt"), "gone");
    EXPECT_FALSE(fs::exists(second / "gone.txt"));
    EXPECT_FALSE(fs::exists(first / "new.txt"));
    // Nothing but the two dated folders may remain, so a leftover working folder would fail here.
    EXPECT_EQ(names_in(disk / "dest"),
              (std::vector<std::string>{first.filename().string(), second.filename().string()}));
    EXPECT_EQ(ledger(), recorded({first, second}));

    const std::vector<std::string> made = journal_details(taskstore::journal_event::job_succeeded);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].find("linked"), std::string::npos)
        << "the first copy is made whole: " << made[0];
    // changed.txt, mode.txt and new.txt are its own: 11 + 4 + 5 bytes.
    EXPECT_TRUE(made[1].ends_with("; 2 files linked to the copy before, 3 copied, 20 new bytes"))
        << made[1];
}

// The rules choose what the linked copy holds; what it holds unchanged is still shared.
TEST_F(linked_copies, a_copy_with_rules_leaves_out_what_they_name_and_still_links) {
    // One file for the *.log rule; the /sub/ rule takes out the sub folder, and with it deep.txt.
    // change_source touches neither, so both runs report the same 2 files left out.
    write_file(src / "noise.log", "noise");
    taskstore::options options;
    options.set_all("link_unchanged", {platform::path_text(disk / "dest")});
    options.set_all("leave_out",
                    {platform::path_text(src) + "|*.log", platform::path_text(src) + "|/sub/"});
    ASSERT_TRUE(taskstore::write_options(program.path(), options));
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", disk / "dest");
    change_source();
    ASSERT_EQ(run_once(), 0);

    const fs::path second = todays_copy(disk / "dest");
    for (const fs::path& copy : {first, second}) {
        EXPECT_FALSE(fs::exists(copy / "noise.log"));
        EXPECT_FALSE(fs::exists(copy / "sub"));
    }
    EXPECT_TRUE(same_file(first / "same.txt", second / "same.txt"));
    EXPECT_EQ(file_text(second / "changed.txt"), "new content");
    const std::vector<std::string> made = journal_details(taskstore::journal_event::job_succeeded);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0].ends_with("; 2 files left out by the item's rules")) << made[0];
    // With sub left out, same.txt is the one unchanged file still there to link. The own files are
    // the same as without rules: 11 bytes of changed.txt, 4 of mode.txt and 5 of new.txt make 20.
    EXPECT_TRUE(made[1].ends_with("; 1 files linked to the copy before, 3 copied, 20 new bytes; 2 "
                                  "files left out by the item's rules"))
        << made[1];
}

TEST_F(linked_copies, with_the_option_off_every_copy_is_made_whole) {
    // The option is present but names another folder, so this also shows that linking is chosen
    // per destination and not for the whole program.
    link_unchanged(disk / "elsewhere");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path second = disk / "dest" / ("src_" + today);
    // The source did not change between the runs, so with linking on this file would have been
    // shared.
    EXPECT_FALSE(same_file(first / "same.txt", second / "same.txt"));
    EXPECT_EQ(link_count(second / "same.txt"), 1u);
    EXPECT_EQ(file_text(second / "same.txt"), "unchanged");
}

// A destination that keeps every copy has none in the ledger: the copy linked from is the newest
// the journal tells was kept, never a folder made by hand since under a later day's copy name.
TEST_F(linked_copies, keeping_every_copy_links_to_the_newest_kept_one_not_to_a_hand_made_one) {
    const fs::path dest = disk / "dest";
    link_unchanged(dest);
    taskstore::task_item item = folder_item(src, dest);
    // With this set the copies are not recorded for rotation, as the empty ledger at the end
    // confirms, so the run has to find the copy to link from by other means.
    item.keep_all1 = 1;
    save({item});
    {
        // The block ends the chosen day with the run: only programs started while the object lives
        // see that clock.
        const test::clock_set_to clock("2027-01-01 10:00:00");
        ASSERT_EQ(run_once(), 0);
    }
    const fs::path first = dest / "src_01.01.2027";
    // Dated a day after the real copy, so choosing the newest folder by its name would pick this
    // one.
    const fs::path by_hand = dest / "src_02.01.2027";
    fs::copy(first, by_hand, fs::copy_options::recursive);
    // A recursive copy gives its files new times. With the time put back, rsync would accept this
    // file as unchanged, so the check below turns on which folder was chosen and not on a
    // difference between the files.
    fs::last_write_time(by_hand / "same.txt", fs::last_write_time(first / "same.txt"));
    {
        const test::clock_set_to clock("2027-01-03 10:00:00");
        ASSERT_EQ(run_once(), 0);
    }
    const fs::path third = dest / "src_03.01.2027";
    EXPECT_TRUE(same_file(first / "same.txt", third / "same.txt")) << "made whole";
    EXPECT_FALSE(same_file(by_hand / "same.txt", third / "same.txt"));
    EXPECT_EQ(file_text(third / "sub" / "deep.txt"), "deep");
    EXPECT_EQ(ledger(), taskstore::copy_ledger{});
}

TEST_F(linked_copies, hard_links_inside_the_source_stay_links_in_the_copy) {
    fs::create_hard_link(src / "same.txt", src / "twin.txt");
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    made_on("01.01.2020", disk / "dest");
    // Written through one name only; as both names are one file, same.txt changes with it, and the
    // second copy has to show the new text under both.
    write_file(src / "twin.txt", "both names see this");
    ASSERT_EQ(run_once(), 0);
    const fs::path second = disk / "dest" / ("src_" + today);
    EXPECT_TRUE(same_file(second / "same.txt", second / "twin.txt"));
    EXPECT_EQ(file_text(second / "same.txt"), "both names see this");
}

// A source file of two names, unchanged or changed through one name before the second copy. The
// first copy is made whole, so it holds the two names as two files; rsync links both new names to
// one of them.
struct two_names_row {
    const char* name;
    std::string twin_text; ///< written through the second name; "" for none
    // Matched against the end of the line only, so what the line says before its counts does not
    // matter here.
    std::string told;      ///< the end of the second copy's journal line
};

void PrintTo(const two_names_row& row, std::ostream* out) {
    *out << row.name;
}

class file_of_two_names : public linked_copies,
                          public testing::WithParamInterface<two_names_row> {};

// The fixture's five files and twin.txt make six names. Unchanged, all six are linked. After the
// write through twin.txt, same.txt and twin.txt count as 2 copied and the other four as linked,
// while the 19 characters of the new text are counted once, because both names are one file in the
// new copy.
TEST_P(file_of_two_names, adds_its_bytes_once_and_none_while_unchanged) {
    fs::create_hard_link(src / "same.txt", src / "twin.txt");
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    made_on("01.01.2020", disk / "dest");
    // An empty text skips the write, which is what makes the "unchanged" row; such a row cannot
    // stand for a file that was emptied.
    if (!GetParam().twin_text.empty()) {
        write_file(src / "twin.txt", GetParam().twin_text);
    }
    ASSERT_EQ(run_once(), 0);
    const std::vector<std::string> made = journal_details(taskstore::journal_event::job_succeeded);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[1].ends_with(GetParam().told)) << made[1];
}

INSTANTIATE_TEST_SUITE_P(
    linked_copies, file_of_two_names,
    testing::Values(two_names_row{"unchanged", "",
                                  "; 6 files linked to the copy before, 0 copied, 0 new bytes"},
                    two_names_row{"changed", "both names see this",
                                  "; 4 files linked to the copy before, 2 copied, 19 new bytes"}),
    [](const testing::TestParamInfo<two_names_row>& row) { return row.param.name; });

// What stands in the copy before where its own folder or file was when the next copy is made.
struct planted_row {
    const char* name;
    // Changes the first copy, and the source where a row needs it, before the second run. It is
    // empty in the row that plants through rsync, and calling an empty std::function throws, so
    // once_checked has to be looked at first.
    std::function<void(const fs::path& previous, const fs::path& src)> plant;
    bool once_checked; ///< planted by an rsync started after the runner checked the copy before
};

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
    // Held outside the branch so that the changed PATH lasts through the run below.
    std::optional<test::environment_variable> path;
    if (GetParam().once_checked) {
        // Plants, then runs the real rsync: the next one on PATH.
        fs::create_directories(disk / "bin");
        write_file(disk / "bin" / "rsync",
                   "#!/bin/sh\nmkdir '" + (disk / "aside").string() + "' && mv '" + first.string() +
                       "' '" + (disk / "aside").string() + "' && ln -s '" + src.string() + "' '" +
                       first.string() + "'\nPATH=${PATH#*:} exec rsync \"$@\"\n");
        fs::permissions(disk / "bin" / "rsync", fs::perms(0755));
        path.emplace("PATH", (disk / "bin").string() + ":" + std::getenv("PATH"));
    } else {
        GetParam().plant(first, src);
    }
    ASSERT_EQ(run_once(), 0);
    path.reset();

    const fs::path second = todays_copy(disk / "dest");
    // Gathered after the run, so files a row added to the source are in the set as well. Folders
    // are included, since the iterator yields them too.
    std::set<std::string> source_files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
        source_files.insert(platform::entry_identity(entry.path()).value_or(""));
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(second)) {
        EXPECT_FALSE(source_files.contains(platform::entry_identity(entry.path()).value_or("")))
            << entry.path();
    }
    // Not sharing with the source is not enough: the copy must also be complete and hold the
    // source's text, which no row changes.
    for (const auto& [name, text] : std::vector<std::pair<const char*, std::string>>{
             {"same.txt", "unchanged"}, {"changed.txt", "old"}, {"sub/deep.txt", "deep"}}) {
        EXPECT_EQ(file_text(second / name), text) << name;
    }
    // The comparison of identities is backed by an actual edit: if the copy's deep.txt were the
    // source's file, or its sub a link to the source's folder, the new text would show here.
    write_file(src / "sub" / "deep.txt", "edited after the copy");
    EXPECT_EQ(file_text(second / "sub" / "deep.txt"), "deep");
}

INSTANTIATE_TEST_SUITE_P(
    linked_copies, planted_in_the_copy_before,
    testing::Values(planted_row{"sub_is_a_link_to_the_source_sub",
                                [](const fs::path& previous, const fs::path& src) {
                                    fs::remove_all(previous / "sub");
                                    // A lookup of sub/deep.txt under the copy before now ends at
                                    // the source's own file, which matches itself in size and time
                                    // and so looks like the ideal file to link to.
                                    fs::create_directory_symlink(src / "sub", previous / "sub");
                                },
                                false},
                    planted_row{"a_file_is_a_second_name_of_another_source_file",
                                [](const fs::path& previous, const fs::path& src) {
                                    // Same 9 bytes as same.txt and, after the next step, the same
                                    // time, so rsync has no reason to reject it; yet it is a
                                    // different file of the source, which comparing same.txt with
                                    // its own counterpart alone would not notice.
                                    write_file(src / "like same.txt", "unchanged");
                                    fs::last_write_time(src / "like same.txt",
                                                        fs::last_write_time(src / "same.txt"));
                                    fs::remove(previous / "same.txt");
                                    fs::create_hard_link(src / "like same.txt",
                                                         previous / "same.txt");
                                },
                                false},
                    planted_row{"a_file_is_a_second_name_of_the_source_file",
                                [](const fs::path& previous, const fs::path& src) {
                                    fs::remove(previous / "same.txt");
                                    // The simplest case: the copy before and the source hold one
                                    // and the same file under this name.
                                    fs::create_hard_link(src / "same.txt", previous / "same.txt");
                                },
                                false},
                    planted_row{"the_whole_copy_is_a_link_to_the_source_once_checked", {}, true}),
    [](const testing::TestParamInfo<planted_row>& row) { return row.param.name; });

TEST_F(linked_copies, rotating_the_oldest_copy_out_leaves_the_others_whole) {
    link_unchanged(disk / "dest");
    // With 2 kept, the third run has to push out the copy dated 01.01.2020, whose unchanged files
    // are shared with both later ones.
    save_keeping(2, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    made_on("01.01.2020", disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path middle = made_on("02.01.2020", disk / "dest");
    change_source();
    ASSERT_EQ(run_once(), 0);
    const fs::path newest = disk / "dest" / ("src_" + today);

    // The old copy is deleted in the background after the run has returned, so its folder may
    // still be there for a moment.
    ASSERT_TRUE(eventually([&] {
        return names_in(disk / "dest") ==
               std::vector<std::string>{middle.filename().string(), newest.filename().string()};
    })) << "the oldest copy is not deleted";
    EXPECT_EQ(ledger(), recorded({middle, newest}));
    EXPECT_TRUE(same_file(middle / "same.txt", newest / "same.txt"));
    // same.txt had three names, one per copy. Deleting a copy takes away its name only, so two are
    // left and the content stays.
    EXPECT_EQ(link_count(newest / "same.txt"), 2u) << "the deleted copy's link is gone";
    for (const auto& [path, text] :
         std::vector<std::pair<fs::path, std::string>>{{middle / "same.txt", "unchanged"},
                                                       {middle / "changed.txt", "old"},
                                                       {middle / "gone.txt", "gone"},
                                                       {middle / "sub" / "deep.txt", "deep"},
                                                       {newest / "same.txt", "unchanged"},
                                                       {newest / "changed.txt", "new content"},
                                                       {newest / "sub" / "deep.txt", "deep"}}) {
        EXPECT_EQ(file_text(path), text) << path;
    }
}

// A month of daily copies across the year's end, thinned 7,4,0,0: the last seven days and the
// newest copy of each of four ISO weeks stay, whole, sharing their unchanged files; a copy made
// by hand, never recorded, stays too, and a run under a clock set back thins nothing.
TEST_F(linked_copies, sixty_days_of_daily_copies_thinned_keep_their_days_weeks_and_months) {
    const fs::path dest = disk / "dest";
    taskstore::options options;
    options.set_all("link_unchanged", {platform::path_text(dest)});
    // By these counts the last run, on 7 January, keeps the seven days from the 1st to the 7th,
    // the newest copies of four weeks (7 and 3 January, 27 and 20 December) and of two months (7
    // January and 31 December). Without the overlaps that is 7 + 2 + 1 = 10 copies, so the item's
    // own count of 3 does not decide here.
    options.set_all("thin", {platform::path_text(dest) + "|7,4,2,0"});
    ASSERT_TRUE(taskstore::write_options(program.path(), options));
    save_keeping(3, dest);
    // Looks like a copy of this item by its name, but no run made it and the ledger does not know
    // it, so thinning has to leave it alone.
    fs::create_directories(dest / "src_01.11.2026");
    write_file(dest / "src_01.11.2026" / "mine.txt", "by hand");

    const auto run_on = [&](taskstore::calendar_date day) {
        const std::string text = taskstore::date_text(day);
        // A date text is ten characters long on each day, so the size of day.txt never changes and
        // only the time set next tells one day's file from another's.
        write_file(src / "day.txt", text);
        // rsync tells files apart by size and time: each day's file has a time of its own.
        fs::last_write_time(src / "day.txt",
                            fs::file_time_type::clock::now() + std::chrono::hours(day.day));
        // The clock needs yyyy-mm-dd with leading zeros: 9 November 2026 becomes "2026-11-09
        // 10:00:00".
        const std::string moment = std::to_string(day.year) + "-" + (day.month < 10 ? "0" : "") +
                                   std::to_string(day.month) + "-" + (day.day < 10 ? "0" : "") +
                                   std::to_string(day.day) + " 10:00:00";
        // Lives until run_once has returned, so the whole run sees this day.
        const test::clock_set_to clock(moment);
        return run_once();
    };
    const auto thinned_lines = [&] {
        std::size_t count = 0;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            count += record.entry.event == taskstore::journal_event::copy_thinned ? 1 : 0;
        }
        return count;
    };
    // The source is gone on the 20th of November: that day's failed copy thins nothing, though
    // a copy made then would have let the 13th go.
    const taskstore::calendar_date failed{2026, 11, 20};
    taskstore::calendar_date day{2026, 11, 9};
    // Day 0 is 9 November and day 59 is 7 January. The date moves on in the loop's header, so the
    // failed day's continue still advances it.
    for (int k = 0; k < 60; ++k, day = taskstore::add_days(day, 1)) {
        if (day == failed) {
            const taskstore::copy_ledger before = ledger();
            const std::size_t thinned_before = thinned_lines();
            // Renamed away and back instead of deleted and written again: the files keep their
            // times, so the copies after this day can go on linking to those before it.
            fs::rename(src, disk / "away");
            {
                const test::clock_set_to clock("2026-11-20 10:00:00");
                run_once();
            }
            fs::rename(disk / "away", src);
            EXPECT_EQ(ledger(), before) << "thinned after a failed run";
            EXPECT_EQ(thinned_lines(), thinned_before);
            continue;
        }
        ASSERT_EQ(run_on(day), 0) << taskstore::date_text(day);
    }
    // 7 January 2027 is a Thursday of ISO week 1; the weeks before end on the 3rd (week 53 of
    // 2026), 27 and 20 December; December's newest is its 31st.
    const std::vector<std::string> kept{"01.01.2027", "02.01.2027", "03.01.2027", "04.01.2027",
                                        "05.01.2027", "06.01.2027", "07.01.2027", "20.12.2026",
                                        "27.12.2026", "31.12.2026"};
    std::vector<std::string> expected_names{"src_01.11.2026"};
    for (const std::string& each : kept) {
        expected_names.push_back("src_" + each);
    }
    // The names begin with the day of the month, so their text order is not the order of dates:
    // src_01.01.2027 comes before src_01.11.2026, which was put in first.
    std::sort(expected_names.begin(), expected_names.end());
    ASSERT_TRUE(eventually([&] { return names_in(dest) == expected_names; }))
        << "the copies thinned are not deleted: " << testing::PrintToString(names_in(dest)) << "\n"
        << file_text(program / "runs.log");

    std::set<std::string> thinned;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        if (record.entry.event == taskstore::journal_event::copy_thinned) {
            EXPECT_EQ(record.entry.detail, "no longer kept by the months of thinning 7,4,2,0");
            thinned.insert(fs::path(record.entry.copy_path).filename().string());
        }
    }
    std::set<std::string> expected_thinned;
    // Runs over the 53 days from 9 November to 31 December. Less the failed day and the three
    // December copies that stay, 49 remain, which with the 10 kept accounts for the 59 copies
    // made.
    for (taskstore::calendar_date gone{2026, 11, 9}; gone < taskstore::calendar_date{2027, 1, 1};
         gone = taskstore::add_days(gone, 1)) {
        if (gone != failed &&
            !(gone.month == 12 && (gone.day == 20 || gone.day == 27 || gone.day == 31))) {
            expected_thinned.insert("src_" + taskstore::date_text(gone));
        }
    }
    EXPECT_EQ(thinned, expected_thinned);

    taskstore::copy_ledger records = ledger();
    // The hand-made folder is on the disk but not counted here, so the ledger is one shorter than
    // the list of names.
    ASSERT_EQ(records.size(), kept.size());
    for (const taskstore::ledger_record& record : records) {
        const fs::path copy = platform::to_path(record.path);
        // Dropping the four characters of "src_" leaves the date, which is the text run_on wrote
        // into that day's file: a copy that had linked a neighbour's day.txt would show the wrong
        // date.
        EXPECT_EQ(file_text(copy / "day.txt"), copy.filename().string().substr(4)) << copy;
        EXPECT_EQ(file_text(copy / "sub" / "deep.txt"), "deep") << copy;
        // One file under ten names: the chain of links survived the failed day and the deletion of
        // the copies in between.
        EXPECT_EQ(link_count(copy / "same.txt"), kept.size()) << copy;
    }
    EXPECT_EQ(file_text(dest / "src_01.11.2026" / "mine.txt"), "by hand");

    // A day already thinned, now earlier than the newest copies. Judged by the counts alone this
    // copy would go at once; instead it stays, and ledger and folder each grow by exactly one.
    ASSERT_EQ(run_on({2026, 12, 29}), 0);
    EXPECT_TRUE(fs::exists(dest / "src_29.12.2026")) << "thinned under a clock set back";
    EXPECT_EQ(ledger().size(), kept.size() + 1);
    EXPECT_EQ(names_in(dest).size(), expected_names.size() + 1);
}

TEST_F(linked_copies, a_new_file_that_cannot_be_read_is_left_out_and_named) {
    // File modes do not stop root from reading, so as root the test has to become another user for
    // the file to be unreadable at all.
    const std::optional<test::unprivileged_user> user = test::unprivileged();
    if (!user) {
        GTEST_SKIP() << "running as root with no user nobody to become: every file is readable";
    }
    // Ownership is handed over before each run, because the test process itself writes in between:
    // the renamed copy's ledger and secret.txt would otherwise belong to the wrong user.
    const auto run_once_as_user = [&] {
        test::give_to(program.path(), *user);
        test::give_to(disk.path(), *user);
        return test::run_as(*user, [&] { return run_once(); });
    };
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once_as_user(), 0);
    const fs::path first = made_on("01.01.2020", disk / "dest");
    write_file(src / "secret.txt", "s");
    // Even the owner has no right to read it now, so giving the file to the user of the run does
    // not help.
    fs::permissions(src / "secret.txt", fs::perms::none);
    ASSERT_EQ(run_once_as_user(), 1) << "a copy that left a file out is told to the caller";

    const fs::path second = todays_copy(disk / "dest");
    EXPECT_TRUE(same_file(first / "same.txt", second / "same.txt"));
    EXPECT_FALSE(fs::exists(second / "secret.txt"));
    // The exit code of 1 does not make this a failed copy: it is recorded like a whole one and
    // counts for rotation.
    EXPECT_EQ(ledger(), recorded({first, second}));
    EXPECT_EQ(told_left_out(),
              (std::vector<std::pair<taskstore::journal_event, std::string>>{
                  {taskstore::journal_event::job_succeeded_with_errors, second.string()},
                  {taskstore::journal_event::file_unreadable, (src / "secret.txt").string()}}));
}

TEST_F(linked_copies, a_file_at_its_link_limit_is_copied_instead) {
    link_unchanged(disk / "dest");
    save_keeping(3, disk / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", disk / "dest");
    // Names of the first copy's file outside the destination, up to the file system's limit.
    const fs::path names = disk / "names";
    fs::create_directories(names);
    bool at_limit = false;
    // The bound keeps the loop finite on file systems that allow far more names; ext4, for one,
    // stops at 65,000.
    for (int made = 0; made < 200000 && !at_limit; ++made) {
        if (::link((first / "same.txt").c_str(), (names / std::to_string(made)).c_str()) != 0) {
            // errno is read straight after the failed link, before another call can change it. A
            // failure for another reason, such as a full disk, must not pass for the limit.
            ASSERT_EQ(errno, EMLINK) << "no other failure is expected here";
            at_limit = true;
        }
    }
    if (!at_limit) {
        GTEST_SKIP() << "this file system sets no link limit under 200,000";
    }
    ASSERT_EQ(run_once(), 0) << "a file that cannot take one more name fails no copy";
    const fs::path second = todays_copy(disk / "dest");
    // The limit belongs to the one file, so same.txt becomes a file of its own while deep.txt,
    // with names to spare, is still linked.
    EXPECT_FALSE(same_file(first / "same.txt", second / "same.txt"));
    EXPECT_EQ(file_text(second / "same.txt"), "unchanged");
    EXPECT_TRUE(same_file(first / "sub" / "deep.txt", second / "sub" / "deep.txt"));
}

// A file system mounted here for the test, unmounted when it goes.
class mounted {
public:
    // Takes over a mount that already stands; it mounts nothing itself, so it is to be made only
    // after the mount has succeeded.
    mounted(fs::path at) : at_(std::move(at)) {}
    // A copy would unmount the same place a second time.
    mounted(const mounted&) = delete;
    mounted& operator=(const mounted&) = delete;
    // MNT_DETACH takes the mount out of the tree even while something still uses it. As a local of
    // the test this runs before the fixture and its folders go.
    ~mounted() { ::umount2(at_.c_str(), MNT_DETACH); }

private:
    fs::path at_;
};

TEST_F(linked_copies, a_file_system_without_links_gets_whole_copies_told_once_a_day) {
    // exFAT through FUSE: the kernels here know no FAT of their own.
    const fs::path image = disk / "fat.img";
    const fs::path fat = disk / "fat";
    fs::create_directories(fat);
    write_file(image, "");
    // Grows the empty file to 16 MiB, the size of the file system made in it.
    fs::resize_file(image, 16 * 1024 * 1024);
    const std::string make = "mkfs.exfat " + image.string() + " >/dev/null 2>&1";
    const std::string mount =
        "mount -o loop -t exfat-fuse " + image.string() + " " + fat.string() + " >/dev/null 2>&1";
    // The mount is tried only if making the file system worked. Missing tools, no loop device and
    // missing rights all end in the same skip.
    if (std::system(make.c_str()) != 0 || std::system(mount.c_str()) != 0) {
        GTEST_SKIP() << "no exFAT image can be made and mounted through FUSE on a loop device "
                        "here; scripts/install_dependencies.sh installs the tools";
    }
    const mounted unmount_at_end(fat);
    fs::create_directories(fat / "dest");
    link_unchanged(fat / "dest");
    // Above the three copies made here, so rotation takes none of them away.
    save_keeping(5, fat / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", fat / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path second = made_on("02.01.2020", fat / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path third = fat / "dest" / ("src_" + today);

    for (const fs::path& copy : {first, second, third}) {
        EXPECT_EQ(file_text(copy / "same.txt"), "unchanged") << copy;
        EXPECT_EQ(file_text(copy / "sub" / "deep.txt"), "deep") << copy;
    }
    EXPECT_FALSE(same_file(first / "same.txt", second / "same.txt"));
    EXPECT_EQ(names_in(fat / "dest"),
              (std::vector<std::string>{first.filename().string(), second.filename().string(),
                                        third.filename().string()}));
    // made_on changes names and records but not the clock, so the three runs fall on one day and
    // may leave a single line between them.
    EXPECT_EQ(journal_details(taskstore::journal_event::links_unsupported).size(), 1u)
        << "told once for the destination on its day";
}

TEST_F(linked_copies, a_failed_linked_copy_leaves_no_staging_and_costs_no_older_copy) {
    const fs::path small = disk / "small";
    fs::create_directories(small);
    // One mebibyte holds the fixture's few small files but not the 3 MiB file added later, which
    // makes the second copy run out of room.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a tmpfs is not allowed here; the full destination is not tested";
    }
    const mounted unmount_at_end(small);
    fs::create_directories(small / "dest");
    link_unchanged(small / "dest");
    // With a single copy kept, rotating before the new copy is known to be good would cost the
    // only backup there is.
    save_keeping(1, small / "dest");
    ASSERT_EQ(run_once(), 0);
    const fs::path first = made_on("01.01.2020", small / "dest");
    // Hides the fixture's function of the same name for the rest of this test; it is the ledger as
    // it stood before the failure.
    const taskstore::copy_ledger recorded = ledger();
    write_file(src / "big.bin", std::string(3 * 1024 * 1024, 'x'));

    ASSERT_EQ(run_once(), 1) << "the failed copy is a failure";
    EXPECT_EQ(names_in(small / "dest"), (std::vector<std::string>{first.filename().string()}));
    EXPECT_EQ(file_text(first / "same.txt"), "unchanged");
    EXPECT_EQ(file_text(first / "gone.txt"), "gone");
    EXPECT_EQ(ledger(), recorded);
    // A failed copy is not counted either: a count of 2 would claim a copy that the ledger and the
    // disk do not have.
    EXPECT_EQ(loaded().item(1).made1, 1);
    EXPECT_EQ(journal_details(taskstore::journal_event::job_failed).size(), 1u);
}

} // namespace

// Defined outside the unnamed namespace, because the shared header declares it for other files as
// well. lstat counts the names of the entry itself and not of a link's target; if it fails, the
// test is marked failed and the count is 0.
unsigned test::link_count(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return static_cast<unsigned>(st.st_nlink);
}

} // namespace telmaris
