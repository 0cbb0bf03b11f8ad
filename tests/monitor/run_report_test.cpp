/*
 * Feeds run_report with ended and overdue copies and reads back its two outputs: the status texts
 * for the window and the notifications, which a recording notifier keeps. Both kinds of time are
 * passed in, a calendar minute for the texts and a steady time for spacing the notifications, so
 * no test has to wait. A failure that comes too soon after a notification is held back until
 * show_held_back is called at or after the time next_notice gives.
 */
#include "monitor/run_report.h"
#include "tests/monitor/recording_notifier.h"

#include <gtest/gtest.h>

namespace telmaris::monitor {
namespace {

using jobs::job_state;

// A copy kept without some files is a warning: told in the window, never as a failure.
TEST(run_report, a_copy_with_errors_is_a_warning_and_failures_are_notified_at_most_once_a_minute) {
    recording_notifier notifier;
    run_report report(notifier);
    const tick_minute minute{{2026, 12, 22}, "09:00"};
    const auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

    // The copy succeeded but carries the flag for errors, which changes the wording and adds
    // nothing to the failure count. With no end time of its own, it is told at the minute passed
    // in.
    report.copies_ended({{1, "/a", 2, job_state::succeeded, {}, true, {}}}, minute, now);
    EXPECT_EQ(report.status().last_copy_text(),
              "Последнее копирование: 22.12.2026 09:00 — с предупреждением");
    EXPECT_EQ(report.status().last_target_text(), "Пункт 1 (/a), место назначения 2");
    EXPECT_EQ(report.status().failures_text(), "Ошибок: 0");
    EXPECT_FALSE(report.status().shows_failure());
    EXPECT_TRUE(notifier.shown.empty());

    // Told in Russian from the reason's kind; one of no kind we know hands on its English.
    const jobs::failure_reason missing{jobs::reason_kind::destination_missing,
                                       {{"folder", "/mnt/Копии"}},
                                       "the destination folder /mnt/Копии does not exist"};
    // A copy that never started counts as a failure just like one that failed, so the total
    // becomes 2.
    report.copies_ended(
        {{2, "/b", 1, job_state::failed, missing, false, {}},
         {3, "/c", 2, job_state::not_started, jobs::unknown_reason("refused"), false, {}}},
        minute, now);
    EXPECT_EQ(report.status().failures_text(), "Ошибок: 2");
    EXPECT_EQ(report.status().failing_texts(),
              (std::vector<std::string>{
                  "Пункт 2 (/b), место назначения 1 — с ошибкой:\nпапки хранилища «/mnt/Копии» "
                  "не существует",
                  "Пункт 3 (/c), место назначения 2 — с ошибкой:\nподробности (по-английски): "
                  "refused"}));
    EXPECT_TRUE(report.status().shows_failure());
    // Both failures came in one call: the first is notified at once and the second waits, though
    // the window already lists both.
    ASSERT_EQ(notifier.shown.size(), 1U);
    EXPECT_EQ(notifier.shown[0].body, "Пункт 2 (/b): папки хранилища «/mnt/Копии» не существует");
    ASSERT_TRUE(report.next_notice());

    report.show_held_back(now + std::chrono::seconds(59));
    EXPECT_EQ(notifier.shown.size(), 1U);
    // Only one failure was waiting, so it is told in full with no count of others.
    report.show_held_back(*report.next_notice());
    ASSERT_EQ(notifier.shown.size(), 2U);
    EXPECT_EQ(notifier.shown[1].body, "Пункт 3 (/c): подробности (по-английски): refused");
}

// Late copies stay in the window while they are late; only those newly found are notified.
TEST(run_report, late_copies_are_shown_while_late_and_notified_when_found) {
    recording_notifier notifier;
    run_report report(notifier);
    const overdue_copy docs{1, "/docs", 2, "2026-12-10 09:00:04", 12};
    // Without a last copy the text says for how many days there has been none.
    const overdue_copy mail{3, "/mail", 1, std::nullopt, 5};

    // The first list is all that is late now, the second what was newly found. Two new ones make
    // one notification: the first in full, the other as a count of 1.
    report.set_late({docs, mail}, {docs, mail});
    EXPECT_EQ(report.status().late_texts(),
              (std::vector<std::string>{
                  "Пункт 1 (/docs), место назначения 2 — последняя копия: 10.12.2026 09:00 — 12 "
                  "дней назад",
                  "Пункт 3 (/mail), место назначения 1 — копий не было 5 дней"}));
    EXPECT_TRUE(report.status().shows_late());
    ASSERT_EQ(notifier.shown.size(), 1U);
    EXPECT_EQ(notifier.shown[0].title, "Telmaris: давно не было копии");
    EXPECT_EQ(notifier.shown[0].body,
              "Пункт 1 (/docs), место назначения 2 — последняя копия: 10.12.2026 09:00 — 12 дней "
              "назад\nЕщё просроченных копий: 1");

    // The list replaces the earlier one, so mail leaves the window; with nothing newly found, no
    // notification is added.
    report.set_late({docs}, {});
    EXPECT_EQ(report.status().late_texts().size(), 1U);
    EXPECT_EQ(notifier.shown.size(), 1U);
    report.set_late({}, {});
    EXPECT_FALSE(report.status().shows_late());
}

// A copy that ended while no Monitor ran is told at the minute it ended, not when it was collected.
TEST(run_report, a_copy_of_an_earlier_monitor_is_told_at_its_own_minute) {
    recording_notifier notifier;
    run_report report(notifier);
    const tick_minute taken_in{{2026, 12, 22}, "09:00"};
    const tick_minute ended{{2026, 12, 21}, "23:15"};
    // The copy's own end, 23:15 the day before, wins over the 09:00 at which it was taken in.
    report.copies_ended({{1, "/a", 1, job_state::succeeded, {}, false, ended}}, taken_in, {});
    EXPECT_EQ(report.status().last_copy_text(),
              "Последнее копирование: 21.12.2026 23:15 — успешно");
}

} // namespace
} // namespace telmaris::monitor
