/*
 * Puts overdue copies into words: late_copy_text describes one, and late_copy_notice builds a
 * single notification from a whole list.
 */
#include "monitor/late_copies.h"

#include "taskstore/overdue.h"

namespace telmaris::monitor {

std::string late_copy_text(const overdue_copy& late) {
    std::string text = "Пункт " + std::to_string(late.item) + " (" + late.source +
                       "), место назначения " + std::to_string(late.destination) + " — ";
    const std::optional<taskstore::due_time> made =
        late.newest ? taskstore::journal_minute(*late.newest) : std::nullopt;
    // A time that journal_minute cannot read is worded like a missing one, as no date can be
    // shown.
    if (!made) {
        return text + "копий не было " + taskstore::days_text(late.days);
    }
    return text + "последняя копия: " + taskstore::date_text(made->day) + ' ' + made->hhmm + " — " +
           taskstore::days_text(late.days) + " назад";
}

std::optional<failure_notice> late_copy_notice(const std::vector<overdue_copy>& found) {
    if (found.empty()) {
        return std::nullopt;
    }
    // Only the first copy is described; with three found, the body ends by saying that 2 more are
    // overdue.
    failure_notice notice{"Telmaris: давно не было копии", late_copy_text(found.front())};
    if (found.size() > 1) {
        notice.body += "\nЕщё просроченных копий: " + std::to_string(found.size() - 1);
    }
    return notice;
}

} // namespace telmaris::monitor
