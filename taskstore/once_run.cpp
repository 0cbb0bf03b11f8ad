/*
 * Turns the item's run date and time into a journal time, drops the records before it and those of
 * stopped jobs, and takes the later of the two destinations' last copies as the end of the single
 * run.
 */
#include "taskstore/once_run.h"

#include "taskstore/destination.h"
#include "taskstore/due_slots.h"
#include "taskstore/last_copies.h"
#include "taskstore/schedule_code.h"

namespace telmaris::taskstore {

bool runs_once_only(const task_item& item) {
    return !period_days(item.frequency).has_value();
}

std::optional<std::string> once_run_time(const std::vector<journal_record>& records,
                                         const task_item& item, std::string_view archive_token,
                                         platform::platform_profile profile) {
    if (!runs_once_only(item) || !can_be_due(item)) {
        return std::nullopt;
    }
    // The can_be_due check above has to come first: the parsed date is dereferenced here with no
    // check of its own.
    const std::string due = journal_time({*parse_date_text(item.run_date), item.run_time});
    std::vector<journal_record> since;
    for (const journal_record& record : records) {
        // Journal times have fixed widths and begin with the year, so comparing them as text
        // compares them in time.
        if (record.time >= due && record.entry.event != journal_event::job_stopped) {
            since.push_back(record);
        }
    }
    std::optional<std::string> ran;
    for (const int d : {1, 2}) {
        if (!destination_of(item, d).is_set()) {
            continue;
        }
        if (const std::optional<last_copy> copy =
                last_copy_of(since, item, d, archive_token, profile);
            copy && (!ran || *ran < copy->time)) {
            ran = copy->time;
        }
    }
    return ran;
}

} // namespace telmaris::taskstore
