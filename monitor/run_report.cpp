/*
 * Turns ended copies, late copies and the journal into what the user sees: status_ holds the
 * lasting picture and notifier_ shows passing notices. recall and copies_ended both reduce a copy
 * to an outcome, a minute and a reason and hand these to status_.copy_ended, but only copies_ended
 * goes on to notices_. That object decides whether a failure is shown at once or kept until
 * show_held_back asks for it. set_late and set_next replace their part of the status at each call.
 */
#include "monitor/run_report.h"

#include "jobs/copy_names.h"
#include "taskstore/calendar_date.h"
#include "taskstore/destination.h"
#include "taskstore/last_copies.h"
#include "taskstore/outcome_entry.h"
#include "taskstore/reason_text.h"

#include <algorithm>
#include <string>

namespace telmaris::monitor {
namespace {

// Stopped is tested first because it also differs from succeeded and would otherwise count as a
// failure. with_errors matters only for a copy that succeeded.
copy_outcome outcome_of(const ended_copy& copy) {
    if (copy.state == jobs::job_state::stopped) {
        return copy_outcome::stopped;
    }
    if (copy.state != jobs::job_state::succeeded) {
        return copy_outcome::failed;
    }
    return copy.with_errors ? copy_outcome::warning : copy_outcome::succeeded;
}

// Any event not listed here counts as a failure, so a new kind of good ending needs its own case.
copy_outcome outcome_of(taskstore::journal_event event) {
    switch (event) {
    case taskstore::journal_event::job_succeeded:
        return copy_outcome::succeeded;
    case taskstore::journal_event::job_succeeded_with_errors:
        return copy_outcome::warning;
    case taskstore::journal_event::job_stopped:
        return copy_outcome::stopped;
    default:
        return copy_outcome::failed;
    }
}

// The journal's "yyyy-mm-dd hh:mm:ss" as the minute a copy ended in.
std::optional<tick_minute> minute_of(const std::string& time) {
    // Sixteen characters reach the end of "hh:mm"; with fewer, the substr calls below could throw
    // or cut the minute short.
    if (time.size() < 16) {
        return std::nullopt;
    }
    // Rebuilt as day.month.year for the parser: "2026-12-22 09:00:41" gives "22.12.2026" here and
    // "09:00" below. Only the date is checked; the hour and minute are taken as they stand.
    const std::optional<taskstore::calendar_date> day = taskstore::parse_real_date(
        time.substr(8, 2) + '.' + time.substr(5, 2) + '.' + time.substr(0, 4));
    if (!day) {
        return std::nullopt;
    }
    return tick_minute{*day, time.substr(11, 5)};
}

} // namespace

void run_report::recall(const taskstore::task_table& table,
                        const std::vector<taskstore::journal_record>& journal,
                        platform::platform_profile profile) {
    struct recalled {
        taskstore::last_copy copy;
        copy_target target;
    };
    // Gathered in full before status_ hears of any, since the table goes by item and destination,
    // not by time.
    std::vector<recalled> copies;
    for (int index = 1; index <= table.kolvo; ++index) {
        const taskstore::task_item& item = table.item(index);
        for (const int d : {1, 2}) {
            if (!taskstore::destination_of(item, d).is_set()) {
                continue;
            }
            if (std::optional<taskstore::last_copy> last =
                    taskstore::last_copy_of(journal, item, d, jobs::archive_token, profile)) {
                copies.push_back({std::move(*last), {index, item.source, d}});
            }
        }
    }
    // Oldest first, so that the last one taken in is the last copy made.
    std::stable_sort(copies.begin(), copies.end(), [](const recalled& a, const recalled& b) {
        // Comparing the text is enough, as year, month, day and time stand in that order at fixed
        // width. With equal times the stable sort keeps table order, so the higher item or
        // destination counts as the later copy.
        return a.copy.time < b.copy.time;
    });
    for (const recalled& r : copies) {
        const std::optional<tick_minute> minute = minute_of(r.copy.time);
        // A record whose time can't be read is passed over alone; the others still reach the
        // status.
        if (!minute) {
            continue;
        }
        const copy_outcome outcome = outcome_of(r.copy.outcome);
        const std::string reason =
            outcome == copy_outcome::failed
                ? taskstore::reason_text(jobs::reason_of_detail(r.copy.detail))
                : std::string();
        status_.copy_ended(r.target, outcome, *minute, reason,
                           taskstore::new_bytes_of(r.copy.detail));
    }
}

void run_report::copies_ended(const std::vector<ended_copy>& ended, const tick_minute& minute,
                              time_point now) {
    for (const ended_copy& copy : ended) {
        const copy_outcome outcome = outcome_of(copy);
        const std::string reason =
            outcome == copy_outcome::failed ? taskstore::reason_text(copy.reason) : std::string();
        // A copy's own ending minute wins over the caller's, which only fills in when the copy has
        // none. The order of `ended` matters, since the last one becomes the last copy shown.
        status_.copy_ended({copy.item, copy.source, copy.destination}, outcome,
                           copy.ended_in.value_or(minute), reason, copy.new_bytes);
        if (outcome == copy_outcome::failed) {
            // An empty result means nothing is to be shown for this failure now; the status above
            // has it either way.
            if (std::optional<failure_notice> notice =
                    notices_.failed(copy.item, copy.source, reason, now)) {
                notifier_.show(*notice);
            }
        }
    }
}

void run_report::show_held_back(time_point now) {
    if (std::optional<failure_notice> notice = notices_.due(now)) {
        notifier_.show(*notice);
    }
}

void run_report::set_late(const std::vector<overdue_copy>& now,
                          const std::vector<overdue_copy>& found) {
    // `now` replaces the whole list, so an empty one clears the late lines, while `found` serves
    // only the notice.
    std::vector<std::string> texts;
    for (const overdue_copy& late : now) {
        texts.push_back(late_copy_text(late));
    }
    status_.set_late(std::move(texts));
    if (std::optional<failure_notice> notice = late_copy_notice(found)) {
        notifier_.show(*notice);
    }
}

void run_report::set_next(const taskstore::task_table& table, const tick_minute& minute,
                          const std::set<int>& done_once) {
    if (table.runs_once()) {
        status_.set_next(std::nullopt);
        return;
    }
    const std::optional<next_item> next = next_due_item(table, minute, done_once);
    // The time and the item number come from the same result; with none due, both are reset
    // together.
    status_.set_next(next ? std::optional<due_time>(next->when) : std::nullopt,
                     next ? next->index : 0);
}

} // namespace telmaris::monitor
