/*
 * Checks how the state of one entry in many dated copies becomes a short history of versions and
 * gaps. The merging alone is driven by a table of hand-made sightings; the ten-day fixture goes
 * the full way through copies_of, newest_first, sightings_of and merged_versions, with folders on
 * a temporary disk and archive listings parsed from text. Results are rendered as lines, so a
 * whole history compares at once. Real times pass through one local-time helper on both the input
 * and the expected side, which keeps the results the same in any time zone. The last test reduces
 * a typed path to the path inside the source.
 */
#include "config/file_versions.h"
#include "platform/file_ops.h"
#include "platform/local_time.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"
#include "tools/archive_listing.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>

namespace telmaris::config {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// A version as one line: kind, newest and oldest copy, how many, size and time.
std::string row(const file_version& version) {
    const auto name = [](const found_copy& copy) {
        return std::to_string(copy.destination) + ":" + copy.name;
    };
    // A gap has no size or time to tell, so its line ends with the count.
    if (version.absent) {
        return "gap " + name(version.newest) + ".." + name(version.oldest) + " x" +
               std::to_string(version.copies);
    }
    return std::string(version.folder ? "folder " : "file ") + name(version.newest) + ".." +
           name(version.oldest) + " x" + std::to_string(version.copies) + " " +
           std::to_string(version.size) + " " + version.modified;
}

std::vector<std::string> rows(const std::vector<file_version>& versions) {
    std::vector<std::string> lines;
    for (const file_version& version : versions) {
        lines.push_back(row(version));
    }
    return lines;
}

// What a copy named `name` holds, in the table's short form: "-" nothing, "d" a folder, else
// "size@time" or "#identity".
copy_sighting seen(const std::string& name, const std::string& held) {
    copy_sighting sighting;
    sighting.copy.name = name;
    // Holds for "d" and "#7" as well; the branches below only add details.
    sighting.present = held != "-";
    if (held == "d") {
        sighting.folder = true;
        sighting.modified = "2026-12-01 10:00:00";
    } else if (held.starts_with('#')) {
        // Size and time keep their defaults here, which is why such rows are expected to end in "0
        // " with nothing after the space.
        sighting.identity = held.substr(1);
    } else if (sighting.present) {
        // "5@t1" splits at the @ into size 5 and time "t1". The folder and identity forms must be
        // taken before this branch, since stoull throws on text without leading digits.
        sighting.size = std::stoull(held.substr(0, held.find('@')));
        sighting.modified = held.substr(held.find('@') + 1);
    }
    return sighting;
}

TEST(merged_versions, neighbours_holding_the_same_entry_are_one_version_and_absences_gaps) {
    struct case_ {
        const char* what;
        std::vector<std::pair<std::string, std::string>> held; // newest first
        std::vector<std::string> expected;
    };
    // Only neighbours merge: "5@t1" on both sides of an absence stays two versions with a gap
    // between. Absences older than the oldest copy that holds the entry give no gap, because the
    // entry did not exist yet, while absences at the newest end do, because it was deleted.
    const std::vector<case_> cases{
        {"nothing", {}, {}},
        {"never copied", {{"c2", "-"}, {"c1", "-"}}, {}},
        {"unchanged",
         {{"c3", "5@t1"}, {"c2", "5@t1"}, {"c1", "5@t1"}},
         {"file 1:c3..1:c1 x3 5 t1"}},
        {"a change of size alone",
         {{"c2", "6@t1"}, {"c1", "5@t1"}},
         {"file 1:c2..1:c2 x1 6 t1", "file 1:c1..1:c1 x1 5 t1"}},
        {"a change of time alone",
         {{"c2", "5@t2"}, {"c1", "5@t1"}},
         {"file 1:c2..1:c2 x1 5 t2", "file 1:c1..1:c1 x1 5 t1"}},
        {"one linked file, its time not told",
         {{"c2", "#7"}, {"c1", "#7"}},
         {"file 1:c2..1:c1 x2 0 "}},
        {"other files, neither time told",
         {{"c2", "#7"}, {"c1", "#8"}},
         {"file 1:c2..1:c2 x1 0 ", "file 1:c1..1:c1 x1 0 "}},
        {"created after the oldest copies",
         {{"c3", "5@t1"}, {"c2", "-"}, {"c1", "-"}},
         {"file 1:c3..1:c3 x1 5 t1"}},
        {"deleted and not back",
         {{"c3", "-"}, {"c2", "-"}, {"c1", "5@t1"}},
         {"gap 1:c3..1:c2 x2", "file 1:c1..1:c1 x1 5 t1"}},
        {"deleted, then back as it was",
         {{"c3", "5@t1"}, {"c2", "-"}, {"c1", "5@t1"}},
         {"file 1:c3..1:c3 x1 5 t1", "gap 1:c2..1:c2 x1", "file 1:c1..1:c1 x1 5 t1"}},
        {"a folder and a file of one time",
         {{"c2", "d"}, {"c1", "0@2026-12-01 10:00:00"}},
         {"folder 1:c2..1:c2 x1 0 2026-12-01 10:00:00",
          "file 1:c1..1:c1 x1 0 2026-12-01 10:00:00"}},
    };
    for (const case_& c : cases) {
        std::vector<copy_sighting> sightings;
        for (const auto& [name, held] : c.held) {
            sightings.push_back(seen(name, held));
        }
        EXPECT_EQ(rows(merged_versions(sightings)), c.expected) << c.what;
    }
}

// The text takes 19 characters and a terminating zero, so 24 bytes hold it for a four-digit year.
std::string local_text(std::int64_t seconds) {
    const platform::local_time at = platform::local_time_at(seconds);
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day,
                  at.hour, at.minute, at.second);
    return text;
}

// The file clock may count from another epoch than the system clock, so the seconds are converted
// before they are set.
void set_time(const fs::path& path, std::int64_t seconds) {
    fs::last_write_time(path, std::chrono::file_clock::from_sys(
                                  std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

// A folder copied on ten days of December 2026 to a linked destination (an unchanged file linked
// to the day before's) and to one that packs with 7-Zip (each archive's listing beside it): its
// notes changed on days 3 and 7, deleted on day 8 and put back as they were on day 9.
struct ten_days {
    test::temp_folder disk;
    taskstore::task_item item;
    // Already parsed listings under the path text of each archive. The archive files themselves
    // hold just two bytes, so the entries can come only from here.
    std::map<std::string, std::vector<tools::archive_entry>> archives;
    static constexpr std::int64_t day_one = 1796119200; // 1 December 2026, about 10:00

    // The lengths are 5, 12 and 24 bytes, the sizes expected in the version lines. Days 1 and 2
    // share the first text, days 3 to 6 the second, days 7 to 10 the third.
    static std::string content_on(int day) {
        return day < 3 ? "first" : day < 7 ? "second draft" : "third, the longest draft";
    }
    // Switches on the same days as content_on, so text and time change together. Day 5, for
    // example, gives day_one plus two days, the time of the change on day 3.
    static std::int64_t changed_on(int day) {
        return day_one + 86400LL * (day < 3 ? 0 : day < 7 ? 2 : 6);
    }

    ten_days() {
        item = test::item(platform::path_text(disk / "src"), 2, platform::path_text(disk / "one"));
        item.add_date1 = 1;
        item.keep_all1 = 1;
        item.dest2 = platform::path_text(disk / "two");
        item.add_date2 = 1;
        item.keep_all2 = 1;
        item.arc_on2 = 1;
        item.arc_cmd2 = "7z a -t7z";
        fs::create_directories(disk / "one");
        fs::create_directories(disk / "two");
        // The days have to go upwards, because a day may link to the file in the folder made for
        // the day before.
        for (int day = 1; day <= 10; ++day) {
            char name[32];
            std::snprintf(name, sizeof name, "src_%02d.12.2026", day);
            const fs::path linked = disk / "one" / name;
            fs::create_directories(linked / "docs");
            write_file(linked / "docs" / "other.txt", "stays");
            // On day 8 both destinations still get a copy, one without the notes; that makes it a
            // deletion rather than a day without copies.
            const bool held = day != 8;
            // The block above the dashes describes the archive itself. The entries below begin
            // with the source's own name, src, while the lookups ask for paths without it.
            std::string listing =
                "Path = x\nType = 7z\n\n----------\nPath = src\nFolder = +\n\nPath = src/docs\n"
                "Folder = +\n\n";
            if (held) {
                char before[32];
                std::snprintf(before, sizeof before, "src_%02d.12.2026", day - 1);
                const fs::path previous = disk / "one" / before / "notes.txt";
                // Links are made on days 2, 4, 5, 6 and 10. Day 1 has no folder before it, on days
                // 3 and 7 the text differs, and day 9 writes the file anew with the time of day 7.
                if (day != 9 && fs::exists(previous) && content_on(day) == content_on(day - 1)) {
                    // A hard link is the same file under another name, so it already has the right
                    // time and set_time is not needed.
                    fs::create_hard_link(previous, linked / "notes.txt");
                } else {
                    write_file(linked / "notes.txt", content_on(day));
                    set_time(linked / "notes.txt", changed_on(day));
                }
                // The listing has a fraction of a second that the expected times lack. The
                // archived and the linked copy of a day must still count as the same version, so
                // the fraction may not take part in the comparison.
                listing += "Path = src/notes.txt\nFolder = -\nSize = " +
                           std::to_string(content_on(day).size()) +
                           "\nModified = " + local_text(changed_on(day)) + ".1234567\n\n";
            }
            const fs::path archive = disk / "two" / (std::string(name) + ".7z");
            write_file(archive, "7z");
            archives[platform::path_text(archive)] = tools::parse_archive_listing(listing, '/');
        }
    }

    std::vector<file_version> versions_of(const std::string& inside) const {
        // merged_versions compares neighbours only, so the copies of both destinations have to be
        // put into one order, newest first, before they are looked up.
        const std::vector<found_copy> copies =
            newest_first(copies_of(item, 1, {}, {}, platform::native_profile()));
        return merged_versions(
            sightings_of(item, copies, inside, archives, {}, platform::native_profile()));
    }
};

TEST(file_versions, ten_days_of_a_linked_and_an_archived_destination) {
    const ten_days f;
    const std::string first = local_text(ten_days::changed_on(1));
    const std::string second = local_text(ten_days::changed_on(3));
    const std::string third = local_text(ten_days::changed_on(7));
    // Twenty copies in all: days 10 and 9 give 4, the gap on day 8 gives 2, day 7 gives 2, days 6
    // to 3 give 8 and days 2 and 1 give 4. Within a day destination 1 comes before 2, so each line
    // starts in the linked destination and ends in an archive. Days 9 and 7 hold the same text and
    // time but stay apart because of the gap.
    EXPECT_EQ(rows(f.versions_of("notes.txt")),
              (std::vector<std::string>{
                  "file 1:src_10.12.2026..2:src_09.12.2026.7z x4 24 " + third,
                  "gap 1:src_08.12.2026..2:src_08.12.2026.7z x2",
                  "file 1:src_07.12.2026..2:src_07.12.2026.7z x2 24 " + third,
                  "file 1:src_06.12.2026..2:src_03.12.2026.7z x8 12 " + second,
                  "file 1:src_02.12.2026..2:src_01.12.2026.7z x4 5 " + first,
              }));
    // Not in any copy; a folder found in every one.
    EXPECT_TRUE(f.versions_of("gone.txt").empty());
    const std::vector<file_version> docs = f.versions_of("docs");
    // Ends the test here if the list is empty, as front() may not be called on an empty vector.
    ASSERT_FALSE(docs.empty());
    EXPECT_TRUE(docs.front().folder);
    EXPECT_EQ(docs.front().newest.name, "src_10.12.2026");
}

TEST(file_versions, a_remote_copy_is_looked_up_in_its_tree_and_an_unlisted_one_left_out) {
    const test::temp_folder disk;
    taskstore::task_item item = test::item(platform::path_text(disk / "src"), 2, "rclone:r:/b");
    found_copy listed;
    listed.remote = true;
    listed.name = "src_02.12.2026";
    listed.path = "rclone:r:/b/src_02.12.2026";
    listed.day = taskstore::calendar_date{2026, 12, 2};
    // Copied so that it stays remote and differs from the listed one in name, path and day only.
    found_copy unlisted = listed;
    unlisted.name = "src_01.12.2026";
    unlisted.path = "rclone:r:/b/src_01.12.2026";
    unlisted.day = taskstore::calendar_date{2026, 12, 1};
    // The tree is found by the full path of the copy, while its entries are relative to that copy.
    // The file's entry gives 9 bytes and a time in seconds.
    const std::map<std::string, std::vector<remote_entry>> trees{
        {listed.path, {{"docs", true, 0, 0}, {"docs/a b.txt", false, 9, ten_days::day_one}}}};
    const std::vector<copy_sighting> sightings = sightings_of(
        item, {listed, unlisted}, "docs/a b.txt", {}, trees, platform::native_profile());
    // The copy without a tree gives no sighting at all. An absent one would claim that the file
    // was not in it, which nobody knows.
    ASSERT_EQ(sightings.size(), 1U);
    EXPECT_EQ(sightings[0].copy.name, "src_02.12.2026");
    EXPECT_TRUE(sightings[0].present);
    EXPECT_EQ(sightings[0].size, 9U);
    EXPECT_EQ(sightings[0].modified, local_text(ten_days::day_one));
}

TEST(file_versions, a_typed_path_is_taken_below_the_source_only) {
    struct case_ {
        platform::platform_profile profile;
        std::string source;
        std::string typed;
        std::optional<std::string> inside;
    };
    using platform::platform_profile;
    // The source itself gives an empty path, which is a valid answer, while blank text gives none.
    // "/home/u/srcs" begins with the same letters but is another folder, and a path with ".." is
    // refused. A backslash is part of a name under the posix profile and a separator under the
    // windows one, where the result still uses forward slashes.
    const std::vector<case_> cases{
        {platform_profile::posix, "/home/u/src", "docs/b.txt", "docs/b.txt"},
        {platform_profile::posix, "/home/u/src", " ./docs//b.txt/ ", "docs/b.txt"},
        {platform_profile::posix, "/home/u/src", "/home/u/src/docs/b.txt", "docs/b.txt"},
        {platform_profile::posix, "/home/u/src/", "/home/u/src", ""},
        {platform_profile::posix, "/home/u/src", "/home/u/srcs/b.txt", std::nullopt},
        {platform_profile::posix, "/home/u/src", "/home/u/src/../x", std::nullopt},
        {platform_profile::posix, "/home/u/src", "a\\b.txt", "a\\b.txt"},
        {platform_profile::posix, "/home/u/src", "  ", std::nullopt},
        {platform_profile::windows, "C:\\Docs", "C:\\Docs\\Годовые\\отчёт.txt",
         "Годовые/отчёт.txt"},
        {platform_profile::windows, "C:\\Docs", "Годовые/отчёт.txt", "Годовые/отчёт.txt"},
        {platform_profile::windows, "C:\\Docs", "D:\\Docs\\a.txt", std::nullopt},
        {platform_profile::windows, "\\\\nas\\share", "\\\\nas\\share\\a.txt", "a.txt"},
    };
    for (const case_& c : cases) {
        taskstore::task_item item;
        item.source = c.source;
        EXPECT_EQ(inside_of_source(item, c.typed, c.profile), c.inside) << c.typed;
    }
}

} // namespace
} // namespace telmaris::config
