/*
 * Walks the items on disk and, through the map, sets each run date against the editor's and the
 * baseline's to collect those that changed on the disk side alone.
 */
#include "taskstore/written_dates.h"

#include "taskstore/calendar_date.h"

namespace telmaris::taskstore {

std::vector<written_date> written_dates(const task_table& table, const task_table& baseline,
                                        const item_origins& origins, const task_table& on_disk,
                                        const file_item_map& now) {
    std::vector<written_date> taken;
    for (int i = 1; i <= on_disk.kolvo; ++i) {
        const int k = now[static_cast<std::size_t>(i)];
        // Items are numbered from 1, so 0 means that no editor item matches this one.
        if (k == 0) {
            continue;
        }
        const std::string& held = table.item(k).run_date;
        const std::string& written = on_disk.item(i).run_date;
        // The baseline has its own numbering, so k goes through origins first.
        if (held == baseline.item(origins.of(k)).run_date && written != held &&
            parse_date_text(written)) {
            taken.push_back({k, written});
        }
    }
    return taken;
}

} // namespace telmaris::taskstore
