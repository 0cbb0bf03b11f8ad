/*
 * Plans the path each item's copy made today would take at destinations 1 and 2, then compares the
 * planned paths of different items pair by pair. A destination for which build_copy_commands
 * returns no job plans no path and so cannot clash.
 */
#include "config/copy_path_clashes.h"

#include "jobs/copy_names.h"
#include "taskstore/copy_commands.h"

#include <algorithm>
#include <optional>

namespace telmaris::config {
namespace {

struct planned_path {
    int item;
    std::string path;
};

// Windows finds a file whatever the case of its name's letters.
std::string comparable(std::string path, platform::platform_profile profile) {
    // Only A to Z are lowered, so D:\Docs and d:\docs compare equal on Windows; under other
    // profiles the path is compared exactly.
    if (profile == platform::platform_profile::windows) {
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) {
            return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        });
    }
    return path;
}

} // namespace

std::vector<copy_path_clash> find_copy_path_clashes(const taskstore::task_table& table,
                                                    taskstore::calendar_date today,
                                                    platform::platform_profile profile) {
    std::vector<planned_path> planned;
    for (int k = 1; k <= table.item_count(); ++k) {
        for (const int d : {1, 2}) {
            if (const std::optional<jobs::copy_job> job = taskstore::build_copy_commands(
                    table.item(k), d, jobs::archive_token, today, profile, {})) {
                // Items are planned in ascending order, so in each pair below the clash's first is
                // the lower index.
                planned.push_back({k, job->copy_path});
            }
        }
    }
    std::vector<copy_path_clash> clashes;
    for (std::size_t a = 0; a < planned.size(); ++a) {
        for (std::size_t b = a + 1; b < planned.size(); ++b) {
            // An item's own two destinations are not held against each other. The search in
            // clashes drops a clash already listed, as when both destinations of one item meet the
            // same path of another.
            const bool other_item = planned[a].item != planned[b].item;
            const copy_path_clash clash{planned[a].item, planned[b].item, planned[a].path};
            if (other_item &&
                comparable(planned[a].path, profile) == comparable(planned[b].path, profile) &&
                std::find(clashes.begin(), clashes.end(), clash) == clashes.end()) {
                clashes.push_back(clash);
            }
        }
    }
    return clashes;
}

} // namespace telmaris::config
