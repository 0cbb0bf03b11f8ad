/*
 * Checks the matching of names against a typed pattern, then the search of dated copies on a real
 * temporary disk. One fixture lays out three dated copies that share a folder and a file and
 * differ in one file each, lists them with copies_of and runs search_copies over that list. Its
 * helper gives the matches back as sorted paths, so a test compares whole lists. The stop test
 * calls search_copies itself, because it has to change the stop flag during the walk.
 */
#include "config/copies_search.h"
#include "platform/file_ops.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace telmaris::config {
namespace {

namespace fs = std::filesystem;

TEST(name_matches, a_part_or_a_whole_name_with_stars_letters_of_any_case_alike) {
    struct case_ {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Without a star the pattern may match any part of the name; with one it has to cover the
    // whole name. So "о*т" takes "Отчёт" but not "Отчёты", which goes on after the last т, and
    // "a*b*c" refuses "aXcYb", where no c follows the b.
    const case_ cases[] = {
        {"отчёт", "Годовой ОТЧЁТ 2026.docx", true},
        {"ОТЧЕТ", "отчёт.docx", false}, // е and ё are different letters
        {"годовой о", "Годовой отчёт.docx", true},
        {"Report", "report.TXT", true},
        {"*.docx", "отчёт.docx", true},
        {"*.docx", "отчёт.docx.bak", false},
        {"о*т", "Отчёт", true},
        {"о*т", "Отчёты", false},
        {"*", "anything", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"photo", "фото.jpg", false},
    };
    for (const case_& c : cases) {
        EXPECT_EQ(name_matches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

struct three_copies {
    test::temp_folder disk;
    taskstore::task_item item;
    std::vector<found_copy> copies;

    three_copies() {
        item = test::item(platform::path_text(disk / "src"), 2, platform::path_text(disk / "dest"));
        item.add_date1 = 1;
        item.keep_all1 = 1;
        for (const char* day : {"03", "02", "01"}) {
            const fs::path copy = disk / "dest" / (std::string("src_") + day + ".12.2026");
            // Names made from UTF-8 as the programs make them, whatever the system's code page.
            const fs::path folder = copy / platform::to_path("Папка с отчётами");
            fs::create_directories(folder);
            test::write_file(folder / platform::to_path("Отчёт за год.txt"), day);
            test::write_file(copy / (std::string("day ") + day + ".txt"), day);
        }
        // Has to come after the loop: the list is made from the item and the folders already on
        // the disk.
        copies = copies_of(item, 1, {}, {}, platform::native_profile());
    }

    std::vector<std::string> found(const std::string& pattern,
                                   const std::function<void()>& on_each = {},
                                   bool* whole = nullptr) const {
        std::vector<std::string> paths;
        const std::atomic<bool> never{false};
        const bool went = search_copies(
            item, copies, pattern, never,
            [&](const search_match& match) {
                // The slash lets an expected list tell a folder from a file.
                paths.push_back(match.inside + (match.folder ? "/" : ""));
                if (on_each) {
                    on_each();
                }
            },
            platform::native_profile());
        if (whole != nullptr) {
            *whole = went;
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

TEST(search_copies, each_path_once_across_copies_by_a_part_of_its_name) {
    const three_copies f;
    // Each of the three copies holds both entries, six in all, yet each path inside is told once.
    EXPECT_EQ(f.found("ОТЧЁТ"),
              (std::vector<std::string>{"Папка с отчётами/", "Папка с отчётами/Отчёт за год.txt"}));
    EXPECT_EQ(f.found("day *.txt"),
              (std::vector<std::string>{"day 01.txt", "day 02.txt", "day 03.txt"}));
    EXPECT_TRUE(f.found("nothing").empty());
}

TEST(search_copies, a_stop_ends_the_walk_and_a_copy_removed_meanwhile_only_its_own) {
    const three_copies f;
    std::atomic<bool> stop{false};
    std::vector<std::string> seen;
    EXPECT_FALSE(search_copies(
        f.item, f.copies, "*", stop,
        [&](const search_match& match) {
            seen.push_back(match.inside);
            stop = true;
        },
        platform::native_profile()));
    EXPECT_EQ(seen.size(), 1U);

    // The oldest copy goes once the first match is told: the others are still walked whole.
    bool whole = false;
    // The callback runs at each match; from the second on, remove_all finds nothing and returns
    // zero. The list lacks day 01.txt only if its copy is not the first one walked. A folder gone
    // midway is no stop, so the search still returns true.
    const std::vector<std::string> found = f.found(
        "day", [&] { fs::remove_all(f.disk / "dest" / "src_01.12.2026"); }, &whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ(found, (std::vector<std::string>{"day 02.txt", "day 03.txt"}));
}

} // namespace
} // namespace telmaris::config
