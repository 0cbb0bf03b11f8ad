/*
 * Tells run_status of ended, running, waiting and due copies and compares the Russian lines it
 * makes for the window and the tray; failure_notices is checked for how it spaces notifications.
 * Both keep what they were told between calls, so the steps within a test build on one another and
 * their order matters. Times are passed in by the tests, which therefore wait for nothing. The
 * tooltip checks depend on exact lengths, so a changed wording can change which lines fit.
 */
#include "monitor/failure_notices.h"
#include "monitor/run_status.h"

#include <gtest/gtest.h>

namespace telmaris::monitor {
namespace {

const tick_minute nine{{2026, 12, 22}, "09:00"};
const tick_minute ten{{2026, 12, 22}, "10:00"};

TEST(run_status, a_failure_shows_until_the_next_success_of_that_item_and_destination) {
    // The two differ in the destination number alone, which is enough to keep their failures
    // apart.
    const copy_target docs1{1, "/docs", 1};
    const copy_target docs2{1, "/docs", 2};
    run_status status;
    EXPECT_EQ(status.activity_text(), "Программа находится в режиме ожидания");
    EXPECT_EQ(status.last_copy_text(), "Копий ещё не было");
    EXPECT_EQ(status.last_target_text(), "");
    EXPECT_EQ(status.failures_text(), "Ошибок: 0");
    EXPECT_EQ(status.next_text(), "Следующее: нет");

    // 3 * 1024 * 1024 bytes make 3,0 МБ: a megabyte is 1024 * 1024 here, and the decimal sign is a
    // comma.
    status.copy_ended(docs1, copy_outcome::succeeded, nine, {}, 3 * 1024 * 1024);
    EXPECT_EQ(status.last_copy_text(),
              "Последнее копирование: 22.12.2026 09:00 — успешно, новых данных: 3,0 МБ");
    // Without a size the part about new data goes; the 3 MB of the copy before are not carried
    // over.
    status.copy_ended(docs1, copy_outcome::succeeded, nine);
    EXPECT_EQ(status.last_copy_text(), "Последнее копирование: 22.12.2026 09:00 — успешно");
    EXPECT_EQ(status.last_target_text(), "Пункт 1 (/docs), место назначения 1");
    EXPECT_FALSE(status.shows_failure());

    status.copy_ended(docs2, copy_outcome::failed, ten, "no space");
    status.copy_ended({3, "/mail", 1}, copy_outcome::failed, ten);
    // Both failures ended in the same minute; the one told last counts as the last copy.
    EXPECT_EQ(status.last_copy_text(), "Последнее копирование: 22.12.2026 10:00 — с ошибкой");
    EXPECT_EQ(status.last_target_text(), "Пункт 3 (/mail), место назначения 1");
    EXPECT_EQ(status.failures_text(), "Ошибок: 2");
    // A message goes on a line of its own after a colon; without one the line ends at the outcome.
    EXPECT_EQ(
        status.failing_texts(),
        (std::vector<std::string>{"Пункт 1 (/docs), место назначения 2 — с ошибкой:\nno space",
                                  "Пункт 3 (/mail), место назначения 1 — с ошибкой"}));
    EXPECT_TRUE(status.shows_failure());

    // Neither another item's success nor the same item's to its other destination clears a
    // failure; the failed copy's own does, a warning too.
    status.copy_ended({2, "/photos", 2}, copy_outcome::succeeded, ten);
    status.copy_ended(docs1, copy_outcome::succeeded, ten);
    EXPECT_EQ(status.failing_texts().size(), 2U);
    // Speaks of the last copy alone: it is false here while two older failures are still listed.
    EXPECT_FALSE(status.last_copy_failed());
    status.copy_ended(docs2, copy_outcome::warning, ten);
    status.copy_ended({3, "/mail", 1}, copy_outcome::succeeded, ten);
    EXPECT_EQ(status.last_copy_text(), "Последнее копирование: 22.12.2026 10:00 — успешно");
    EXPECT_TRUE(status.failing_texts().empty());
    EXPECT_FALSE(status.shows_failure());
    // The count is of failures that happened, not of those still showing, so it stays at 2 when
    // the list is empty.
    EXPECT_EQ(status.failures_text(), "Ошибок: 2");

    status.set_running(2);
    EXPECT_EQ(status.activity_text(), "Выполняется копий: 2");
    status.set_next(due_time{{2026, 12, 23}, "09:00"});
    EXPECT_EQ(status.next_text(), "Следующее: 23.12.2026 09:00");
}

TEST(run_status, state_and_summary_follow_the_copies) {
    run_status status;
    EXPECT_EQ(status.state(), run_state::idle);
    EXPECT_EQ(status.tooltip_text({}), "Программа находится в режиме ожидания\n"
                                       "Следующее: нет\n"
                                       "Копий ещё не было");
    // Late lines say it: "none yet" is not told above them.
    status.set_late({"Пункт 1 (/docs), место назначения 1 — копий не было 6 дней"});
    EXPECT_EQ(status.last_copy_text(), "");
    EXPECT_EQ(status.tooltip_text({}), "Программа находится в режиме ожидания\n"
                                       "Следующее: нет");
    status.set_late({});

    // The state after each step: a warning is no failure, and copying outweighs a failure.
    const struct {
        // The rows run in turn on one run_status and one copy target, so each starts from what the
        // last one left. The success in the fifth row already clears the failure, but the two
        // running copies hide that until the sixth row sets them to 0.
        copy_outcome ended;
        std::size_t running;
        run_state state;
    } steps[] = {
        {copy_outcome::succeeded, 0, run_state::idle},
        {copy_outcome::warning, 0, run_state::idle},
        {copy_outcome::failed, 0, run_state::last_failed},
        {copy_outcome::failed, 1, run_state::copying},
        {copy_outcome::succeeded, 2, run_state::copying},
        {copy_outcome::succeeded, 0, run_state::idle},
    };
    for (const auto& step : steps) {
        status.copy_ended({1, "/docs", 1}, step.ended, nine);
        status.set_running(step.running);
        EXPECT_EQ(status.state(), step.state) << static_cast<int>(step.ended) << step.running;
    }

    // With the progress line the tooltip has 20 + 36 + 34 characters and two line breaks, 92. The
    // line about the last copy, 48 and a break, would make 141, over the limit of 127 told below.
    status.copy_ended({2, "/фото", 2}, copy_outcome::failed, ten, "нет места");
    status.set_running(1);
    status.set_next(due_time{{2026, 12, 23}, "09:00"}, 3);
    EXPECT_EQ(status.tooltip_text({"Пункт 2, место 2: скопировано 40 %"}),
              "Выполняется копий: 1\n"
              "Следующее: пункт 3, 23.12.2026 09:00\n"
              "Пункт 2, место 2: скопировано 40 %");
    status.set_running(0);
    // Idle, the same line fits: 37 + 36 + 48 characters and two breaks make 123.
    EXPECT_EQ(status.tooltip_text({}), "Программа находится в режиме ожидания\n"
                                       "Следующее: пункт 3, 23.12.2026 09:00\n"
                                       "Последнее: 22.12.2026 10:00, пункт 2 — с ошибкой");
    status.set_running(1);
    // Windows cuts a tray's tooltip at 127 characters (letters, not bytes): what comes first
    // stays whole, and a line that would not fit is left out rather than cut.
    const std::string copying = "Пункт 12, место 1: скопировано 40 %, осталось около 1 ч 20 мин";
    // One progress line of 62 characters brings the text to 120, the second would bring it to 183.
    // Counted in bytes not even the first would fit, as a Cyrillic letter takes two in UTF-8.
    const std::string tip = status.tooltip_text({copying, copying});
    EXPECT_EQ(tip, "Выполняется копий: 1\nСледующее: пункт 3, 23.12.2026 09:00\n" + copying);
    // The first two lines take 57 of the 60 characters.
    EXPECT_EQ(status.tooltip_text({copying}, 60), "Выполняется копий: 1\n"
                                                  "Следующее: пункт 3, 23.12.2026 09:00");
    // Without the item's number the next line says only when.
    status.set_next(due_time{{2026, 12, 23}, "09:00"});
    EXPECT_EQ(status.next_item_text(), "Следующее: 23.12.2026 09:00");
}

// A copy waiting for its destination is no idle program: the window and the tray name the
// destination and since when, the tray a shorter line when the folder's would not fit.
TEST(run_status, a_waiting_copy_is_told_with_its_destination_and_since_when) {
    run_status status;
    status.set_next(due_time{{2027, 1, 4}, "16:32"}, 1);
    status.set_waiting({{1, 1, "E:\\Backup", {{2027, 1, 3}, "16:32"}},
                        {2, 2, "rclone:nas:backups", {{2027, 1, 3}, "16:40"}}});
    EXPECT_EQ(status.activity_text(),
              "Пункт 1, место назначения 1 ждёт: «E:\\Backup» с 03.01.2027 16:32\n"
              "Пункт 2, место назначения 2 ждёт: «rclone:nas:backups» с 03.01.2027 16:40");
    // In full the four lines take 153 characters, so the limit is raised to 200 to see them whole.
    EXPECT_EQ(status.tooltip_text({}, 200), "Пункт 1 ждёт: «E:\\Backup» с 03.01.2027 16:32\n"
                                            "Пункт 2 ждёт: «rclone:nas:backups» с 03.01.2027 "
                                            "16:40\n"
                                            "Следующее: пункт 1, 04.01.2027 16:32\n"
                                            "Копий ещё не было");
    // The full waiting lines and the next one would take 44 + 53 + 36 characters and two breaks,
    // 135. Both waiting lines go short together, though shortening the second alone would give
    // 123; at 41 each they make 120. The line saying there were no copies yet would make 138 and
    // is left out.
    EXPECT_EQ(status.tooltip_text({}), "Пункт 1, место 1: ждёт с 03.01.2027 16:32\n"
                                       "Пункт 2, место 2: ждёт с 03.01.2027 16:40\n"
                                       "Следующее: пункт 1, 04.01.2027 16:32");
    // A running copy takes the place of the idle line, but the waiting ones are still told below
    // it.
    status.set_running(1);
    EXPECT_EQ(status.activity_text(),
              "Выполняется копий: 1\n"
              "Пункт 1, место назначения 1 ждёт: «E:\\Backup» с 03.01.2027 16:32\n"
              "Пункт 2, место назначения 2 ждёт: «rclone:nas:backups» с 03.01.2027 16:40");
    status.set_running(0);
    // The list is replaced as a whole, so an empty one ends the waiting.
    status.set_waiting({});
    EXPECT_EQ(status.activity_text(), "Программа находится в режиме ожидания");
}

TEST(failure_notices, one_notification_a_minute_the_rest_summed_up) {
    using std::chrono::seconds;
    failure_notices notices;
    const failure_notices::time_point start{seconds(1000)};
    // Nothing has failed yet, so there is nothing to tell.
    EXPECT_FALSE(notices.due(start));

    const std::optional<failure_notice> first = notices.failed(2, "/docs", "нет места", start);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first,
              (failure_notice{"Telmaris: ошибка копирования", "Пункт 2 (/docs): нет места"}));

    // The minute runs from the notification at 1000 s. The failures at 1010 s and 1020 s are held
    // back, and next_due() gives 1060 s as the time to ask again.
    EXPECT_FALSE(notices.failed(3, "/photos", "нет папки", start + seconds(10)));
    EXPECT_FALSE(notices.failed(4, "/mail", "нет места", start + seconds(20)));
    EXPECT_EQ(notices.next_due(), start + seconds(60));
    EXPECT_FALSE(notices.due(start + seconds(59)));
    // Of the two held failures the first is told in full and the other is counted, hence one more
    // error.
    const std::optional<failure_notice> summed = notices.due(start + seconds(60));
    ASSERT_TRUE(summed);
    EXPECT_EQ(*summed, (failure_notice{"Telmaris: ошибки копирования",
                                       "Пункт 3 (/photos): нет папки\n"
                                       "Ещё ошибок: 1 (подробно в runs.log)"}));
    // Telling them empties the store: there is no next time to wait for, and asking again later
    // gives nothing.
    EXPECT_FALSE(notices.next_due());
    EXPECT_FALSE(notices.due(start + seconds(200)));

    // After a quiet minute the next failure is told at once.
    EXPECT_TRUE(notices.failed(2, "/docs", "нет места", start + seconds(200)));
}

} // namespace
} // namespace telmaris::monitor
