/*
 * Tests how the copies of a task item are found and ordered, on the disk and in a remote listing,
 * and how a chosen copy becomes a job that restores or checks it. The listing tests feed an item,
 * a ledger and journal records to copies_of or remote_copies_of and compare the result. The job
 * tests start from copies built by hand and pass the platform profile as an argument, so Windows
 * paths can be tested on another system. The rest covers the choice of the 7-Zip program and the
 * reading of rclone failures and archive listings.
 */
#include "config/copies_model.h"
#include "platform/file_ops.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"
#include "tools/archive_listing.h"

#include <gtest/gtest.h>

namespace telmaris::config {
namespace {

namespace fs = std::filesystem;
using platform::platform_profile;
using test::write_file;

std::string text_of(const fs::path& path) {
    return platform::path_text(path);
}

TEST(copies_of, every_copy_on_the_disk_is_listed_newest_first_with_its_size_and_last_check) {
    const test::temp_folder disk;
    // The source folder is not created: the copies must be found from the item's settings and the
    // destinations alone.
    taskstore::task_item item = test::item(text_of(disk / "src"), 2, text_of(disk / "one"));
    item.add_date1 = 1;
    item.keep_all1 = 1;
    item.dest2 = text_of(disk / "two");
    // The folders are made in the order 1, 3, 2, so a list that merely followed creation would not
    // pass for a sorted one. Each copy holds 5 + 3 = 8 bytes in two files, one of them in a
    // subfolder, which shows that the count goes below the top level.
    for (const char* name : {"src_01.12.2026", "src_03.12.2026", "src_02.12.2026"}) {
        fs::create_directories(disk / "one" / name / "docs");
        write_file(disk / "one" / name / "a.txt", "12345");
        write_file(disk / "one" / name / "docs" / "b.txt", "123");
    }
    // Not copies of this item: another source's, our staging, a stray file.
    fs::create_directories(disk / "one" / "srcx_01.12.2026");
    fs::create_directories(disk / "one" / ".telmaris-unfinished-1");
    write_file(disk / "one" / "notes.txt", "");
    // The second destination adds no date, so its copy carries the bare source name.
    fs::create_directories(disk / "two" / "src");
    write_file(disk / "two" / "src" / "a.txt", "1");

    const std::string recorded = text_of(disk / "one" / "src_02.12.2026");
    // One of the three dated copies is in the ledger, under item 1 and destination 1, so the
    // recorded flag can be seen both set and unset.
    const taskstore::copy_ledger ledger{{1, 1, recorded}};
    taskstore::journal_record checked{
        "2026-12-04 10:00:00",
        {taskstore::journal_event::copy_checked, 1, 1, item.source, recorded, "same"}};
    // Two checks of the same copy, passed oldest first below. The result has to come from the
    // later one, so the "differs" text must not show up.
    taskstore::journal_record older = checked;
    older.time = "2026-12-03 10:00:00";
    older.entry.detail = "differs: 1 files: a.txt (size)";
    const std::vector<found_copy> copies =
        copies_of(item, 1, ledger, {older, checked}, platform::native_profile());

    std::vector<std::string> names;
    for (const found_copy& copy : copies) {
        names.push_back(std::to_string(copy.destination) + " " + copy.name);
    }
    // Copies are grouped by destination and sorted newest first inside each group: the undated
    // copy of destination 2 comes after the oldest one of destination 1.
    EXPECT_EQ(names, (std::vector<std::string>{"1 src_03.12.2026", "1 src_02.12.2026",
                                               "1 src_01.12.2026", "2 src"}));
    const found_copy& second = copies[1];
    EXPECT_TRUE(second.recorded);
    EXPECT_FALSE(copies[0].recorded);
    EXPECT_EQ(second.size, 8U);
    EXPECT_EQ(second.files, 2U);
    EXPECT_EQ(second.day, (taskstore::calendar_date{2026, 12, 2}));
    // Time and detail of the check are joined by a tab; a copy with no check in the journal has an
    // empty text instead.
    EXPECT_EQ(second.last_check, "2026-12-04 10:00:00\tsame");
    EXPECT_EQ(copies[0].last_check, "");
    // A name without a date gives no day, even though the folder itself has a time on the disk.
    EXPECT_FALSE(copies[3].day);
}

// Archiving switched on or off mid-day leaves a folder copy and an archive of one day. Whichever
// was made later comes first, whoever made it; a folder copy's own time is its source folder's.
TEST(copies_of, two_copies_of_one_day_are_listed_in_the_order_they_were_made) {
    struct day_case {
        const char* name;
        bool folder_recorded;
        bool archive_recorded;
        // Matters when both copies are recorded, since the order of two ledger lines is then what
        // tells which copy is later.
        bool archive_first_in_ledger;
        const char* folder_made; ///< in the journal; "" when it does not tell it
        const char* archive_made;
        const char* newest;
    };
    // The first two cases leave the journal empty, so the ledger order decides. The next two
    // record one copy and let the journal times show that the other was made later. The last has
    // no ledger lines at all.
    const day_case cases[] = {
        {"both recorded, the archive after", true, true, false, "", "", "src_01.12.2026.7z"},
        {"both recorded, the folder copy after", true, true, true, "", "", "src_01.12.2026"},
        {"the archive run now after the recorded folder copy", true, false, false,
         "2026-12-01 09:00:00", "2026-12-01 12:00:00", "src_01.12.2026.7z"},
        {"the folder copy run now after the recorded archive", false, true, true,
         "2026-12-01 12:00:00", "2026-12-01 09:00:00", "src_01.12.2026"},
        {"neither recorded, the folder copy after", false, false, false, "2026-12-01 12:00:00",
         "2026-12-01 09:00:00", "src_01.12.2026"},
    };
    for (const day_case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::temp_folder disk;
        taskstore::task_item item = test::item(text_of(disk / "src"), 2, text_of(disk / "one"));
        item.add_date1 = 1;
        item.keep_all1 = 1;
        item.arc_on1 = 1;
        item.arc_cmd1 = "7zz a";
        const fs::path folder = disk / "one" / "src_01.12.2026";
        const fs::path archive = disk / "one" / "src_01.12.2026.7z";
        fs::create_directories(folder);
        write_file(folder / "a.txt", "a");
        write_file(archive, "7z");
        // cp -p gives the folder copy its source's time; the archive has the time it was made.
        // (The Windows build's library cannot set a folder's time: there both are of now.)
        std::error_code untimed;
        // The folder is set 400 days before the archive, so ordering by file time would put the
        // archive first. The cases that expect the folder copy on top therefore show that the
        // ledger or the journal outweighs it. The error code keeps a system that cannot set the
        // time from ending the test with an exception.
        fs::last_write_time(folder, fs::last_write_time(archive) - std::chrono::hours(24 * 400),
                            untimed);
        taskstore::copy_ledger ledger;
        const auto record = [&](bool recorded, const fs::path& path) {
            if (recorded) {
                ledger.push_back({1, 1, text_of(path)});
            }
        };
        // These two calls add the ledger lines in the order the case asks for, and a copy that is
        // not recorded adds none. With archive_first_in_ledger set, the archive's line goes in
        // before the folder's.
        record(c.archive_first_in_ledger ? c.archive_recorded : c.folder_recorded,
               c.archive_first_in_ledger ? archive : folder);
        record(c.archive_first_in_ledger ? c.folder_recorded : c.archive_recorded,
               c.archive_first_in_ledger ? folder : archive);
        std::vector<taskstore::journal_record> journal;
        const auto made = [&](const char* time, const fs::path& path) {
            if (*time != '\0') {
                journal.push_back({time,
                                   {taskstore::journal_event::job_succeeded, 1, 1, item.source,
                                    text_of(path), "1 s"}});
            }
        };
        // Times written as year to second with leading zeros sort as text in time order, so
        // 09:00:00 comes before 12:00:00. The journal is filled oldest first this way. Two empty
        // times compare as not earlier, and then made() adds nothing for either.
        const bool folder_earlier = std::string_view(c.folder_made) < c.archive_made;
        made(folder_earlier ? c.folder_made : c.archive_made, folder_earlier ? folder : archive);
        made(folder_earlier ? c.archive_made : c.folder_made, folder_earlier ? archive : folder);

        const std::vector<found_copy> copies =
            copies_of(item, 1, ledger, journal, platform::native_profile());
        // Stops this test on a wrong count, because the next line reads the first element.
        ASSERT_EQ(copies.size(), 2U);
        EXPECT_EQ(copies[0].name, c.newest);
    }
}

TEST(seven_zip_of, only_a_7_zip_program_is_taken_to_extract_and_test) {
    // The program is returned as written, without its arguments and with its path, spaces and
    // upper case kept. The name has to match as a whole: "/opt/my7zz" ends in a known name and is
    // still refused. An empty command line names no program.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"7zz a -bd", "7zz"},
        {"/usr/bin/7za a", "/usr/bin/7za"},
        {"7z a -mx9", "7z"},
        {"C:\\Program Files\\7-Zip\\7z.exe a -r", "C:\\Program Files\\7-Zip\\7z.exe"},
        {"C:\\Tools\\7ZA.EXE a", "C:\\Tools\\7ZA.EXE"},
        {"rar a -r", std::nullopt},
        {"C:\\WinRAR\\rar.exe a", std::nullopt},
        {"/opt/my7zz a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(seven_zip_of(line), expected);
    }
}

TEST(restore_jobs, each_choice_names_what_is_put_back_where_and_under_which_name) {
    const platform_profile posix = platform_profile::posix;
    taskstore::task_item folder = test::item("/home/u/src", 2, "/b");
    taskstore::task_item file = test::item("/home/u/notes.txt", 1, "/b");
    // The second argument of test::item tells a folder source (2) from a file source (1), and that
    // changes where the restored data lies inside the copy.
    taskstore::task_item packed = folder;
    packed.arc_on1 = 1;
    packed.arc_cmd1 = "7zz a";
    // Same item as `packed` except for the archiver, so the refusals at the end of the test can
    // come from nothing but the command line.
    taskstore::task_item rar = packed;
    rar.arc_cmd1 = "rar a";
    const auto copy_at = [](std::string path, std::string name, bool archive) {
        found_copy copy;
        copy.path = std::move(path);
        copy.name = std::move(name);
        copy.archive = archive;
        return copy;
    };
    const found_copy folder_copy = copy_at("/b/src_01.12.2026", "src_01.12.2026", false);
    const found_copy file_copy = copy_at("/b/notes.txt_01.12.2026", "notes.txt_01.12.2026", false);
    const found_copy archive = copy_at("/b/src_01.12.2026.7z", "src_01.12.2026.7z", true);
    struct choice_case {
        const char* name;
        // A reference, so the items above must outlive the table; they are locals of the same
        // test.
        const taskstore::task_item& item;
        restore_choice choice;
        // `entry` is what to take out of the copy, `landed` the name it gets, and `original` the
        // folder it came from. For a folder copy the entry is a full path. For an archive it is a
        // path inside it that starts with the source's name, and it is empty when the whole
        // archive is meant.
        std::string entry, landed, original;
        std::string aside; ///< what stood under `landed` is set aside as
    };
    // The date in the copy's name never reaches `landed`: src_01.12.2026 is put back as src. The
    // aside mark goes at the end of a folder's name but before a file's extension, so a.txt keeps
    // .txt as its ending. A file item's copy is a folder with the file in it, hence the extra
    // /notes.txt in its entry.
    const choice_case cases[] = {
        {"whole folder copy",
         folder,
         {folder_copy, ""},
         "/b/src_01.12.2026",
         "src",
         "/home/u",
         "src.перед-восстановлением-24.12.2026 09-05"},
        {"a folder in it",
         folder,
         {folder_copy, "docs/old", true},
         "/b/src_01.12.2026/docs/old",
         "old",
         "/home/u/src/docs",
         "old.перед-восстановлением-24.12.2026 09-05"},
        {"a file at its top",
         folder,
         {folder_copy, "a.txt"},
         "/b/src_01.12.2026/a.txt",
         "a.txt",
         "/home/u/src",
         "a.перед-восстановлением-24.12.2026 09-05.txt"},
        {"a file item's copy",
         file,
         {file_copy, ""},
         "/b/notes.txt_01.12.2026/notes.txt",
         "notes.txt",
         "/home/u",
         "notes.перед-восстановлением-24.12.2026 09-05.txt"},
        {"a whole archive",
         packed,
         {archive, ""},
         "",
         "src",
         "/home/u",
         "src.перед-восстановлением-24.12.2026 09-05"},
        {"a file in an archive",
         packed,
         {archive, "docs/b.txt"},
         "src/docs/b.txt",
         "b.txt",
         "/home/u/src/docs",
         "b.перед-восстановлением-24.12.2026 09-05.txt"},
    };
    // Supplies the 24.12.2026 09-05 of the aside names; the seconds do not appear there.
    const platform::local_time now{2026, 12, 24, 9, 5, 0};
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same choice goes through both kinds of restore. Entry and name must agree between
        // the table and the job to a chosen folder, while the target is that folder as given.
        const std::optional<jobs::restore_job> to =
            restore_to_job(c.item, 3, c.choice, "/chosen", std::nullopt, posix);
        ASSERT_TRUE(to);
        EXPECT_EQ(to->entry, c.entry);
        EXPECT_EQ(to->name, c.landed);
        EXPECT_EQ(to->target_folder, "/chosen");
        // A folder copy needs no extractor, so the field stays empty; for an archive it is the
        // program cut from "7zz a".
        EXPECT_EQ(to->seven_zip, c.choice.copy.archive ? "7zz" : "");
        const std::optional<jobs::restore_job> back =
            restore_in_place_job(c.item, 3, c.choice, now, posix);
        ASSERT_TRUE(back);
        // In place, the target is the parent of what is restored: docs/old inside the copy goes
        // back to /home/u/src/docs under the name old.
        EXPECT_EQ(back->target_folder, c.original);
        EXPECT_EQ(back->name, c.landed);
        EXPECT_EQ(back->aside_name, c.aside);
        // Each a whole description the runner takes as it was written.
        EXPECT_EQ(jobs::parse_restore(jobs::restore_text(*back)), back);
    }
    // Another archiver's archive is only opened, never extracted or tested.
    EXPECT_FALSE(restore_to_job(rar, 3, {archive, ""}, "/chosen", std::nullopt, posix));
    EXPECT_FALSE(check_job(rar, 3, archive, false, posix));
    // A check compares the original with the entry in the copy, so the source is the user's own
    // file and the entry is the file inside the copy's folder. The `true` passed here comes back
    // as compare_all.
    const std::optional<jobs::restore_job> check = check_job(file, 3, file_copy, true, posix);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->source, "/home/u/notes.txt");
    EXPECT_EQ(check->entry, "/b/notes.txt_01.12.2026/notes.txt");
    EXPECT_TRUE(check->compare_all);
}

TEST(remote_copies_of, the_listed_copy_names_newest_first_their_folders_measured_by_their_tree) {
    taskstore::task_item item = test::item("/home/u/src", 2, "rclone:nas:backups");
    item.add_date1 = 1;
    item.keep_all1 = 1;
    item.arc_on1 = 1;
    item.arc_cmd1 = "7zz a";
    // An entry is a name, whether it is a folder, a size and a time. The listing is out of order
    // on purpose of the sort check: day 1, day 3, day 2.
    const std::vector<remote_entry> entries{
        {"src_01.12.2026", true, 0, 100},
        {"src_03.12.2026.7z", false, 12, 300},
        {"src_02.12.2026", true, 0, 200},
        // Not copies of this item: another source's, a staging folder, a path below a copy.
        {"srcx_01.12.2026", true, 0, 100},
        {".telmaris-unfinished-1", true, 0, 100},
        {"src_02.12.2026/a.txt", false, 5, 200},
    };
    // The ledger and the journal name a remote copy by its full rclone path, while the listing has
    // bare names, so the two must be joined before they can match.
    const std::string recorded = "rclone:nas:backups/src_01.12.2026";
    const taskstore::journal_record checked{
        "2026-12-04 10:00:00",
        {taskstore::journal_event::copy_checked, 1, 1, item.source, recorded, "same"}};
    std::vector<found_copy> copies = remote_copies_of(item, 1, 1, entries, {{1, 1, recorded}},
                                                      {checked}, platform_profile::posix);
    std::vector<std::string> paths;
    for (const found_copy& copy : copies) {
        paths.push_back(copy.path);
        EXPECT_TRUE(copy.remote);
    }
    // The dates in the names and the listed times give the same order here, and the folder copies
    // and the archive are sorted together in one list.
    EXPECT_EQ(paths, (std::vector<std::string>{"rclone:nas:backups/src_03.12.2026.7z",
                                               "rclone:nas:backups/src_02.12.2026", recorded}));
    // An archive is a single file, so its listed size of 12 is already its whole size. A folder's
    // entry says nothing about its contents, and it stays unmeasured until measure_remote gets its
    // tree.
    EXPECT_TRUE(copies[0].archive && copies[0].measured);
    EXPECT_EQ(copies[0].size, 12U);
    EXPECT_FALSE(copies[1].archive || copies[1].measured || copies[1].recorded);
    EXPECT_TRUE(copies[2].recorded);
    EXPECT_EQ(copies[2].last_check, "2026-12-04 10:00:00\tsame");
    // The tree adds up to 3 + 5 = 8 bytes in two files; the docs entry is a folder and is not
    // counted as a file.
    measure_remote(copies[1],
                   {{"docs", true, 0, 0}, {"docs/b.txt", false, 3, 0}, {"a.txt", false, 5, 0}});
    EXPECT_TRUE(copies[1].measured);
    EXPECT_EQ(copies[1].size, 8U);
    EXPECT_EQ(copies[1].files, 2U);
}

TEST(remote_read_failure, rclone_missing_unreachable_or_a_folder_not_made_yet) {
    // The first argument is the error of starting the program, which is absent when rclone ran;
    // the exit code then decides, together with the error text. Here the start failed, so the
    // program is reported as missing.
    EXPECT_EQ(remote_read_failure(std::string("No such file"), -1, "", "/opt/rclone", "nas:b", true)
                  ->kind,
              jobs::reason_kind::rclone_missing);
    // Exit code 0 is a success, and no reason comes back.
    EXPECT_FALSE(remote_read_failure(std::nullopt, 0, "", "rclone", "nas:b", false));
    // A destination no copy was made in yet has no copies; a copy that is gone is a failure.
    EXPECT_FALSE(
        remote_read_failure(std::nullopt, 3, "directory not found", "rclone", "nas:b", true));
    EXPECT_EQ(
        remote_read_failure(std::nullopt, 3, "directory not found", "rclone", "nas:b", false)->kind,
        jobs::reason_kind::remote_failed);
    // Exit code 1 alone does not say what went wrong in rclone, so the refused connection has to
    // be recognised from the error text. The reason also carries the remote's name as it was
    // passed in.
    const std::optional<jobs::failure_reason> down =
        remote_read_failure(std::nullopt, 1,
                            "NewFs: couldn't connect SSH: dial tcp 127.0.0.1:22: "
                            "connect: connection refused",
                            "rclone", "nas:b", true);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, jobs::reason_kind::remote_unreachable);
    EXPECT_EQ(down->field("remote"), "nas:b");
}

TEST(restore_jobs, a_remote_copy_is_named_with_slashes_whatever_the_system) {
    // The Windows profile splits the source at backslashes, which gives src and notes.txt, but the
    // remote path must still be extended with a forward slash.
    const platform_profile windows = platform_profile::windows;
    const taskstore::task_item folder = test::item("C:\\u\\src", 2, "rclone:nas:b");
    const taskstore::task_item file = test::item("C:\\u\\notes.txt", 1, "rclone:nas:b");
    found_copy copy;
    copy.remote = true;
    copy.path = "rclone:nas:b/src_01.12.2026";
    copy.name = "src_01.12.2026";
    // Copied from the folder's copy, so the remote flag is already set.
    found_copy file_copy = copy;
    file_copy.path = "rclone:nas:b/notes.txt_01.12.2026";
    file_copy.name = "notes.txt_01.12.2026";
    // The rows mirror the local cases of restore_jobs: a whole copy, an entry below it, and a file
    // item whose copy is a folder with the file in it.
    const struct {
        const char* name;
        const taskstore::task_item& item;
        restore_choice choice;
        std::string entry, landed;
    } cases[] = {
        {"whole copy", folder, {copy, ""}, "rclone:nas:b/src_01.12.2026", "src"},
        {"an entry in it",
         folder,
         {copy, "docs/b.txt"},
         "rclone:nas:b/src_01.12.2026/docs/b.txt",
         "b.txt"},
        {"a file item's copy",
         file,
         {file_copy, ""},
         "rclone:nas:b/notes.txt_01.12.2026/notes.txt",
         "notes.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<jobs::restore_job> to =
            restore_to_job(c.item, 1, c.choice, "D:\\chosen", std::nullopt, windows);
        ASSERT_TRUE(to);
        // The copy's own path is passed on unchanged next to the entry, even where the entry lies
        // deeper.
        EXPECT_EQ(to->copy_path, c.choice.copy.path);
        EXPECT_EQ(to->entry, c.entry);
        EXPECT_EQ(to->name, c.landed);
    }
    // rclone compares a file item's file with its name in the copy's folder.
    const std::optional<jobs::restore_job> check = check_job(file, 1, file_copy, false, windows);
    // The entry stops at the copy's folder here, unlike the restore row above and the check of a
    // local file copy, which both go on to /notes.txt.
    ASSERT_TRUE(check);
    EXPECT_EQ(check->entry, "rclone:nas:b/notes.txt_01.12.2026");
    EXPECT_EQ(check->source, "C:\\u\\notes.txt");
}

TEST(parse_archive_listing, the_entries_after_the_archive_block_with_their_kind_size_and_time) {
    using tools::archive_entry;
    using tools::parse_archive_listing;
    // The block before the dashes describes the archive itself and also has a Path and a Size, so
    // entries must not start until that line is passed. A folder is marked in two ways, by
    // attributes that begin with D or by "Folder = +". The last entry ends with the text, without
    // a blank line after it.
    const std::string listing =
        "7-Zip 26.02\r\n\r\nListing archive: x.7z\r\n\r\n--\r\n"
        "Path = x.7z\r\nType = 7z\r\nSize = 999\r\n\r\n----------\r\n"
        "Path = src\r\nSize = 0\r\nModified = 2026-12-01 09:05:00\r\n"
        "Attributes = D drwxr-xr-x\r\n\r\n"
        "Path = src\\docs\\b.txt\r\nSize = 5\r\nModified = 2026-12-02 10:15:30.1234567\r\n"
        "Attributes = A\r\n\r\n"
        "Path = src\\rar folder\r\nFolder = +\r\nSize = 12x\r\n";
    // With a backslash as separator the paths come back with forward slashes. The time is kept as
    // text, fraction included, and is empty when the listing has none. "12x" is not a number, so
    // that size is nothing instead of 12.
    EXPECT_EQ(parse_archive_listing(listing, '\\'),
              (std::vector<archive_entry>{
                  {"src", true, 0, "2026-12-01 09:05:00", std::nullopt},
                  {"src/docs/b.txt", false, 5, "2026-12-02 10:15:30.1234567", std::nullopt},
                  {"src/rar folder", true, std::nullopt, "", std::nullopt}}));
    // On Linux a backslash is a character of a name.
    EXPECT_EQ(parse_archive_listing("----------\nPath = src/a\\b\n", '/'),
              (std::vector<archive_entry>{{"src/a\\b", false, std::nullopt, "", std::nullopt}}));
    // Without the line of dashes there are no entries, and the archive's own Path is not taken for
    // one.
    EXPECT_TRUE(parse_archive_listing("Path = x.7z\nType = 7z\n", '/').empty());
}

} // namespace
} // namespace telmaris::config
