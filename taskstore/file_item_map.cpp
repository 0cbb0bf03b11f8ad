/*
 * Follows each item of the editor's table back to its place in the task files and records the pair
 * the other way round, from file index to table index.
 */
#include "taskstore/file_item_map.h"

namespace telmaris::taskstore {
namespace {

bool same_item(const task_item& a, const task_item& b) {
    return a.source == b.source && a.kind == b.kind;
}

} // namespace

file_item_map map_file_items(const task_table& table, const item_origins& origins,
                             const std::optional<task_table>& on_disk) {
    file_item_map now{};
    for (int k = 1; k <= table.kolvo; ++k) {
        const int origin = origins.of(k);
        if (origin == 0) {
            continue;
        }
        if (!on_disk) {
            now[static_cast<std::size_t>(origin)] = k;
            continue;
        }
        int found = 0;
        // The old index is tried first; the bound matters when the files now hold fewer items than
        // at the last load.
        if (origin <= on_disk->kolvo && same_item(on_disk->item(origin), table.item(k))) {
            found = origin;
        } else {
            for (int i = 1; i <= on_disk->kolvo && found == 0; ++i) {
                // The search passes over indexes already given out, so the second of two identical
                // items does not take the first one's place here.
                if (now[static_cast<std::size_t>(i)] == 0 &&
                    same_item(on_disk->item(i), table.item(k))) {
                    found = i;
                }
            }
        }
        if (found != 0) {
            now[static_cast<std::size_t>(found)] = k;
        }
    }
    return now;
}

} // namespace telmaris::taskstore
