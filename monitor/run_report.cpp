#include "monitor/run_report.h"

#include "taskstore/reason_text.h"

namespace telmaris::monitor {
namespace {

copy_outcome outcome_of(const ended_copy& copy) {
    if (copy.state == jobs::job_state::stopped) {
        return copy_outcome::stopped;
    }
    if (copy.state != jobs::job_state::succeeded) {
        return copy_outcome::failed;
    }
    return copy.with_errors ? copy_outcome::warning : copy_outcome::succeeded;
}

} // namespace

void run_report::copies_ended(const std::vector<ended_copy>& ended, const tick_minute& minute,
                              time_point now) {
    for (const ended_copy& copy : ended) {
        const copy_outcome outcome = outcome_of(copy);
        const std::string reason =
            outcome == copy_outcome::failed ? taskstore::reason_text(copy.reason) : std::string();
        status_.copy_ended({copy.item, copy.source, copy.destination}, outcome,
                           copy.ended_in.value_or(minute), reason, copy.new_bytes);
        if (outcome == copy_outcome::failed) {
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
    status_.set_next(next ? std::optional<due_time>(next->when) : std::nullopt,
                     next ? next->index : 0);
}

} // namespace telmaris::monitor
