#include "taskstore/shared_save.h"

#include "taskstore/calendar_date.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_lock.h"

#include <algorithm>
#include <array>
#include <optional>

namespace telmaris::taskstore {
namespace {

bool same_item(const task_item& a, const task_item& b) {
    return a.source == b.source && a.kind == b.kind;
}

std::optional<task_table> read_files(const std::filesystem::path& folder) {
    task_table on_disk;
    try {
        load_task_for_editor(folder, on_disk, {});
    } catch (const task_file_error&) {
        return std::nullopt;
    }
    return on_disk;
}

// For each index of the files (1 to 30), the index its item has now, 0 when it was deleted.
// Origins say where each item came from; the files confirm it is still the same item there, or
// show where it is when somebody else saved in between.
using index_map = std::array<int, max_items + 1>;

index_map map_file_items(const task_table& table, const item_origins& origins,
                         const std::optional<task_table>& on_disk) {
    index_map now{};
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
        if (origin <= on_disk->kolvo && same_item(on_disk->item(origin), table.item(k))) {
            found = origin;
        } else {
            for (int i = 1; i <= on_disk->kolvo && found == 0; ++i) {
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

// The counts always follow their item, as its ledger records do; the run date only when the
// item's schedule is as the editor found it, and the file holds a date the runner parsed.
void take_progress(task_table& table, task_table& baseline, const item_origins& origins,
                   const task_table& on_disk, const index_map& now) {
    for (int i = 1; i <= on_disk.kolvo; ++i) {
        const int k = now[static_cast<std::size_t>(i)];
        if (k == 0) {
            continue;
        }
        task_item& item = table.item(k);
        task_item& found = baseline.item(origins.of(k));
        const task_item& written = on_disk.item(i);
        item.made1 = written.made1;
        item.made2 = written.made2;
        const bool schedule_as_found = item.frequency == found.frequency &&
                                       item.run_date == found.run_date &&
                                       item.run_time == found.run_time;
        if (schedule_as_found && parse_date_text(written.run_date)) {
            item.run_date = written.run_date;
            found.run_date = written.run_date; // still "as found" should this save fail
        }
    }
}

bool renumbered(const index_map& now, int old_count) {
    for (int i = 1; i <= old_count; ++i) {
        if (now[static_cast<std::size_t>(i)] != i) {
            return true;
        }
    }
    return false;
}

void renumber_ledger(const std::filesystem::path& folder, const index_map& now) {
    const std::optional<copy_ledger> ledger = read_ledger(folder);
    if (!ledger || ledger->empty()) {
        return; // a damaged ledger is left for the runner, who never writes over it either
    }
    copy_ledger followed;
    for (const ledger_record& record : *ledger) {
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
    const index_map now = map_file_items(table, origins, on_disk);
    if (on_disk) {
        take_progress(table, baseline, origins, *on_disk, now);
    }
    write_report report = save_task_files(folder, table);
    const bool task_written = std::find(report.failed_files.begin(), report.failed_files.end(),
                                        task_file_name) == report.failed_files.end();
    const int old_count = on_disk ? on_disk->kolvo : baseline.kolvo;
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
