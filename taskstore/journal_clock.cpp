/*
 * Splits the journal's records at the minute of `now`: one function keeps those up to it, the
 * other searches those past it for a copy of an item. Both turn `now` into journal text and
 * compare the first 16 characters, so a record written at 16:32:45 when `now` is 16:32 counts as
 * present, not later.
 */
#include "taskstore/journal_clock.h"

#include "taskstore/destination.h"
#include "taskstore/last_copies.h"

namespace telmaris::taskstore {
namespace {

// yyyy-mm-dd hh:mm, which orders as the minutes do.
std::string_view minute_of(std::string_view time) {
    return time.substr(0, 16);
}

} // namespace

std::vector<journal_record> records_until(const std::vector<journal_record>& records,
                                          const due_time& now) {
    const std::string until = journal_time(now);
    std::vector<journal_record> kept;
    for (const journal_record& record : records) {
        if (minute_of(record.time) <= minute_of(until)) {
            kept.push_back(record);
        }
    }
    return kept;
}

bool copied_after(const std::vector<journal_record>& records, const task_item& item,
                  const due_time& now, std::string_view archive_token,
                  platform::platform_profile profile) {
    const std::string until = journal_time(now);
    std::vector<journal_record> later;
    // Just the later records are handed to last_copy_of, so an outcome it finds lies after `now`.
    for (const journal_record& record : records) {
        if (minute_of(record.time) > minute_of(until)) {
            later.push_back(record);
        }
    }
    for (const int d : {1, 2}) {
        if (destination_of(item, d).is_set() &&
            last_copy_of(later, item, d, archive_token, profile)) {
            return true;
        }
    }
    return false;
}

} // namespace telmaris::taskstore
