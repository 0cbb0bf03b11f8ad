// The versions of one file across an item's linked copies, timed in-process from the click (the
// copies already listed) to the merged list: `versions_bench make <folder>` lays out the copies
// once, `versions_bench time <folder>` prints the milliseconds of one look. `search-make` and
// `search` do the same for a name looked for across 30 copies of 20,000 files.
#include "config/copies_model.h"
#include "config/copies_search.h"
#include "config/file_versions.h"
#include "platform/file_ops.h"
#include "platform/profile.h"
#include "tests/support/task_items.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace telmaris;

namespace {

struct layout {
    int days;
    int folders;
    int files_per_folder;
};
constexpr layout versions_layout{365, 20, 100};
constexpr layout search_layout{30, 200, 100};

std::string day_name(int k) {
    // Day k of a run of days from 1 January 2026, dd.mm.yyyy, through the calendar's months.
    static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    while (k >= month_days[month]) {
        k -= month_days[month++];
    }
    char name[32];
    std::snprintf(name, sizeof name, "src_%02d.%02d.2026", k + 1, month + 1);
    return name;
}

// The tree on day 0; each later day's copy links every file to the day before's, but for the
// watched file, written afresh every 30 days.
void make(const fs::path& root, const layout& shape) {
    const auto [days, folders, files_per_folder] = shape;
    const fs::path dest = root / "dest";
    for (int day = 0; day < days; ++day) {
        const fs::path copy = dest / day_name(day);
        const fs::path before = dest / day_name(day > 0 ? day - 1 : 0);
        for (int f = 0; f < folders; ++f) {
            const fs::path folder = copy / ("folder" + std::to_string(f));
            fs::create_directories(folder);
            for (int n = 0; n < files_per_folder; ++n) {
                const std::string name = "file" + std::to_string(n) + ".txt";
                const bool watched = f == 7 && n == 42;
                if (day == 0 || (watched && day % 30 == 0)) {
                    std::ofstream(folder / name) << "day " << day << " of " << name << '\n';
                    // A day apart, as the file was changed: one second would merge them.
                    fs::last_write_time(folder / name, fs::file_time_type::clock::now() -
                                                           std::chrono::hours(24 * (days - day)));
                } else {
                    fs::create_hard_link(before / folder.filename() / name, folder / name);
                }
            }
        }
    }
    fs::create_directories(root / "src");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: versions_bench make|time <folder>\n");
        return 2;
    }
    const fs::path root = argv[2];
    const std::string mode = argv[1];
    if (mode == "make" || mode == "search-make") {
        make(root, mode == "make" ? versions_layout : search_layout);
        return 0;
    }
    taskstore::task_item item =
        test::item(platform::path_text(root / "src"), 2, platform::path_text(root / "dest"));
    item.add_date1 = 1;
    item.keep_all1 = 1;
    const auto profile = platform::native_profile();
    // What the copies window holds before the click.
    const std::vector<config::found_copy> copies = config::copies_of(item, 1, {}, {}, profile);
    if (mode == "search") {
        const std::atomic<bool> never{false};
        std::size_t found = 0;
        const auto start = std::chrono::steady_clock::now();
        config::search_copies(
            item, copies, "FILE42.txt", never, [&](const config::search_match&) { ++found; },
            profile);
        const auto took = std::chrono::steady_clock::now() - start;
        std::printf("%.2f ms, %zu copies, %zu found\n",
                    std::chrono::duration<double, std::milli>(took).count(), copies.size(), found);
        return found == 200 ? 0 : 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<config::file_version> versions = config::merged_versions(config::sightings_of(
        item, config::newest_first(copies), "folder7/file42.txt", {}, {}, profile));
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%.2f ms, %zu copies, %zu versions\n",
                std::chrono::duration<double, std::milli>(took).count(), copies.size(),
                versions.size());
    return versions.size() == 13 ? 0 : 1;
}
