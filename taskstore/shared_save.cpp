/*
 * Merges the editor's table with what the files hold now and writes the result, all under one lock
 * that lasts until the function returns. The files are read again first, and a map from each file
 * item to its place in the table (0 when it has none) steers both the taking over of progress and
 * the renumbering of the ledger. Progress must be taken before the write, or the editor's older
 * counts would replace the runner's.
 */
#include "taskstore/shared_save.h"

#include "taskstore/copy_ledger.h"
#include "taskstore/file_item_map.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_lock.h"
#include "taskstore/written_dates.h"

#include <algorithm>
#include <optional>

namespace telmaris::taskstore {
namespace {

// A failure part way discards what was read, so that the caller sees a complete table or nothing;
// the save then goes on without progress to take.
std::optional<task_table> read_files(const std::filesystem::path& folder) {
    task_table on_disk;
    try {
        load_task_for_editor(folder, on_disk, {});
    } catch (const task_file_error&) {
        return std::nullopt;
    }
    return on_disk;
}

// The counts always follow their item, as its ledger records do; the run date unless the user
// changed it.
void take_progress(task_table& table, task_table& baseline, const item_origins& origins,
                   const task_table& on_disk, const file_item_map& now) {
    for (int i = 1; i <= on_disk.kolvo; ++i) {
        if (const int k = now[static_cast<std::size_t>(i)]; k != 0) {
            table.item(k).made1 = on_disk.item(i).made1;
            table.item(k).made2 = on_disk.item(i).made2;
        }
    }
    for (const written_date& written : written_dates(table, baseline, origins, on_disk, now)) {
        table.item(written.item).run_date = written.run_date;
        // Taken as found too, so that a save that fails does not make it look edited.
        baseline.item(origins.of(written.item)).run_date = written.run_date;
    }
}

// Deleting item 2 of 3 maps them to 1, 0, 2, which counts; adding a fourth leaves 1, 2, 3 and does
// not.
bool renumbered(const file_item_map& now, int old_count) {
    for (int i = 1; i <= old_count; ++i) {
        if (now[static_cast<std::size_t>(i)] != i) {
            return true;
        }
    }
    return false;
}

void renumber_ledger(const std::filesystem::path& folder, const file_item_map& now) {
    const std::optional<copy_ledger> ledger = read_ledger(folder);
    if (!ledger || ledger->empty()) {
        return; // a damaged ledger is left for the runner, who never writes over it either
    }
    copy_ledger followed;
    for (const ledger_record& record : *ledger) {
        // The range check guards the index into the map.
        if (record.item >= 1 && record.item <= max_items) {
            if (const int k = now[static_cast<std::size_t>(record.item)]; k != 0) {
                followed.push_back({k, record.destination, record.path});
            }
        }
    }
    if (followed != *ledger) {
        write_ledger(folder, followed);
    }
}

} // namespace

write_report save_task_shared(const std::filesystem::path& folder, task_table& table,
                              task_table& baseline, item_origins& origins,
                              std::chrono::milliseconds wait) {
    const auto lock = lock_task_files(folder, wait);
    if (!lock) {
        return {{task_file_name, arc_file_name, settings_file_name}};
    }
    const std::optional<task_table> on_disk = read_files(folder);
    const file_item_map now = map_file_items(table, origins, on_disk);
    if (on_disk) {
        take_progress(table, baseline, origins, *on_disk, now);
    }
    write_report report = save_task_files(folder, table);
    const bool task_written = std::find(report.failed_files.begin(), report.failed_files.end(),
                                        task_file_name) == report.failed_files.end();
    const int old_count = on_disk ? on_disk->kolvo : baseline.kolvo;
    // Only after task.ini holds the new order may the ledger follow it; otherwise its records
    // would point at the wrong items. Deleting every item counts as written too, and then no
    // record is kept.
    if (task_written) {
        if (renumbered(now, old_count)) {
            renumber_ledger(folder, now);
        }
        // The files now hold the table's items, in its order.
        baseline = table;
        origins.reset(table.kolvo);
    }
    return report;
}

} // namespace telmaris::taskstore
