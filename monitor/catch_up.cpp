/*
 * Lets one run make up for a whole gap of missed ones. take_if_missed moves the run date a first
 * step, and advance_monthly_past_today carries a monthly date on past today.
 */
#include "monitor/catch_up.h"

#include "taskstore/due_slots.h"
#include "taskstore/schedule_code.h"

namespace telmaris::monitor {

bool advance_monthly_past_today(taskstore::task_item& item, taskstore::calendar_date today) {
    std::optional<taskstore::calendar_date> date = taskstore::parse_date_text(item.run_date);
    if (taskstore::decode_schedule(item.frequency).kind != taskstore::schedule_kind::monthly ||
        !date) {
        return true;
    }
    // A date equal to today moves on too: from 15.01 with today 15.03 it passes 15.02 and 15.03
    // and stops at 15.04.
    while (date && *date <= today) {
        date = next_run_date(item.frequency, *date, today);
    }
    if (!date) {
        return false;
    }
    item.run_date = taskstore::date_text(*date);
    return true;
}

due_answer take_if_missed(taskstore::task_item& item, const tick_minute& minute,
                          const std::optional<std::string>& newest_copy) {
    if (!taskstore::missed(item, as_due_time(minute), newest_copy)) {
        return {};
    }
    const std::optional<taskstore::calendar_date> next_date =
        next_run_date(item.frequency, *taskstore::parse_date_text(item.run_date), minute.today);
    if (!next_date) {
        return {true, true};
    }
    const std::string before = item.run_date;
    // Stored first because advance_monthly_past_today starts from the item's own date; a failure
    // there puts the old one back.
    item.run_date = taskstore::date_text(*next_date);
    if (!advance_monthly_past_today(item, minute.today)) {
        item.run_date = before;
        return {true, true};
    }
    return {true, false};
}

} // namespace telmaris::monitor
