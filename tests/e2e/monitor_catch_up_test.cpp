// Through the built Monitor and job runner on the system's clock: a missed item caught up once
// at start and not after a restart, and a late copy told once a day. The same on every system.
#include "platform/file_ops.h"
#include "taskstore/options_file.h"
#include "taskstore/run_journal.h"
#include "tests/e2e/monitor_program.h"
#include "tests/support/eventually.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_program.h"

#include <chrono>
#include <thread>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using taskstore::journal_event;

class monitor_catch_up : public test::monitor_program {
protected:
    monitor_catch_up() {
        fs::create_directories(disk / "src");
        test::write_file(disk / "src" / "a.txt", "a");
    }

    /// A daily item whose minute is twelve hours from now, dated `days` from today.
    taskstore::task_item daily(int days) const {
        const taskstore::system_clock clock;
        const std::string now = taskstore::now_hhmm(clock);
        const int hour = ((now[0] - '0') * 10 + (now[1] - '0') + 12) % 24;
        taskstore::task_item item = folder_item(disk / "src", disk / "dest");
        item.frequency = 1;
        item.run_date = taskstore::date_text(taskstore::add_days(clock.today(), days));
        item.run_time = std::string{char('0' + hour / 10), char('0' + hour % 10)} + now.substr(2);
        return item;
    }

    void save_scheduled(const taskstore::task_item& item, const char* options) {
        taskstore::task_table table;
        table.mode = 2;
        table.kolvo = 1;
        table.item(1) = item;
        ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
        ASSERT_TRUE(platform::replace_file_whole(program / taskstore::options_file_name, options));
    }

    std::size_t told(journal_event event) const {
        const std::vector<journal_event> events = journal_events();
        return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
    }

    std::string journal_text() const {
        return test::file_text(program / taskstore::journal_file_name);
    }

    /// Monitor resident until `done` holds and a second more, for any later tick's lines.
    bool resident_until(const std::function<bool()>& done) const {
        const std::optional<test::process> monitor_process =
            test::start_program(monitor(), {}, program.path());
        if (!monitor_process) {
            return false;
        }
        const bool held = test::eventually(done);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        test::kill_program(*monitor_process);
        return held;
    }
};

TEST_F(monitor_catch_up, a_missed_item_is_copied_once_at_start_and_not_after_a_restart) {
    const taskstore::calendar_date started_on = taskstore::system_clock().today();
    const taskstore::task_item item = daily(-2);
    save_scheduled(item, "catch_up=1\n");
    ASSERT_TRUE(resident_until([&] { return told(journal_event::copy_recorded) == 1; }))
        << journal_text();
    EXPECT_EQ(test::file_text(disk / "dest" / ("src_" + today) / "a.txt"), "a");
    const std::optional<taskstore::calendar_date> next =
        taskstore::parse_date_text(loaded().item(1).run_date);
    ASSERT_TRUE(next);
    EXPECT_LT(started_on, *next);

    ASSERT_TRUE(resident_until([&] { return told(journal_event::monitor_started) == 2; }));
    EXPECT_EQ(told(journal_event::item_started), 1U);
    EXPECT_EQ(told(journal_event::job_succeeded), 1U);
}

// Without the option the item waits for its own minute, and its late copy is told, once a day.
TEST_F(monitor_catch_up,
       a_late_copy_is_told_once_a_day_and_nothing_is_caught_up_without_the_option) {
    const taskstore::task_item item = daily(-2);
    save_scheduled(item, "");
    const test::fake_clock five_days_ago{taskstore::add_days(taskstore::system_clock().today(), -5),
                                         "10:00:00"};
    ASSERT_TRUE(taskstore::run_journal(program.path(), five_days_ago)
                    .write({journal_event::job_succeeded, 1, 1, item.source,
                            platform::path_text(disk / "dest" / "src_01.01.2021"), "1 s"}));
    ASSERT_TRUE(resident_until([&] { return told(journal_event::copy_overdue) == 1; }))
        << journal_text();
    ASSERT_TRUE(resident_until([&] { return told(journal_event::monitor_started) == 2; }));
    EXPECT_EQ(told(journal_event::copy_overdue), 1U);
    EXPECT_EQ(told(journal_event::item_started), 0U);
    EXPECT_EQ(loaded().item(1).run_date, item.run_date);
}

} // namespace
} // namespace telmaris
