/*
 * Puts an item's schedule and the lateness of its copies into the Russian words of the status
 * line. Both functions work only from their arguments: the journal times found by the caller and
 * the moment taken as now. Nothing is returned when there is nothing to say.
 */
#include "config/schedule_status.h"

#include "taskstore/overdue.h"

namespace telmaris::config {
namespace {

std::string minute_text(const taskstore::due_time& minute) {
    return taskstore::date_text(minute.day) + ' ' + minute.hhmm;
}

} // namespace

std::optional<std::string> schedule_status_text(const taskstore::task_item& item, bool catches_up,
                                                bool monitor_runs,
                                                const std::optional<std::string>& newest,
                                                const std::optional<std::string>& once_ran,
                                                const taskstore::due_time& now) {
    const std::optional<taskstore::due_time> next = taskstore::next_due_after(item, now);
    if (!next) {
        return std::nullopt;
    }
    // A one-time run that has happened comes before any next minute. A once_ran that cannot be
    // read as a journal time is passed over, and the usual wording follows.
    if (const std::optional<taskstore::due_time> ran =
            once_ran ? taskstore::journal_minute(*once_ran) : std::nullopt) {
        return "Следующее: нет — однократный запуск был " + minute_text(*ran);
    }
    if (!taskstore::missed(item, now, newest)) {
        return "Следующее: " + minute_text(*next);
    }
    // Dereferenced untested: this relies on missed() being true only when a due minute lies before
    // now.
    const std::string passed = minute_text(*taskstore::last_due_before(item, now));
    if (catches_up) {
        // Only a Monitor catches up, at its first look.
        return std::string(monitor_runs ? "Следующее: сразу" : "Следующее: при запуске монитора") +
               " — пропущенное " + passed + " будет наверстано";
    }
    return "Следующее: " + minute_text(*next) + " — пропущенное " + passed + " не наверстывается";
}

std::optional<std::string> late_copy_line(const taskstore::task_item& item, int d,
                                          const std::optional<std::string>& newest,
                                          const taskstore::due_time& now) {
    const std::optional<int> days = taskstore::overdue_days(item, newest, now);
    if (!days) {
        return std::nullopt;
    }
    std::string text = d == 1 ? "Последняя копия: " : "Последняя копия " + std::to_string(d) + ": ";
    // A time that cannot be read is worded like a copy that was never made, with the days but no
    // date.
    const std::optional<taskstore::due_time> made =
        newest ? taskstore::journal_minute(*newest) : std::nullopt;
    if (!made) {
        return text + "нет — " + taskstore::days_text(*days);
    }
    return text + minute_text(*made) + " — " + taskstore::days_text(*days) + " назад";
}

} // namespace telmaris::config
