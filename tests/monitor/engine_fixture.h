#pragma once

#include "monitor/engine.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace telmaris::monitor {

/// A program folder with a task, a disk with a source folder and two destinations, a fake clock
/// and a fake starter whose jobs succeed at once unless a test says otherwise.
class engine_fixture : public testing::Test {
protected:
    engine_fixture() {
        std::filesystem::create_directories(disk / "docs" / "sub");
        std::ofstream(disk / "docs" / "a.txt") << "a";
        table.mode = 2;
    }

    /// A path on the disk as this system writes it, "b1/x" being b1\x on Windows.
    std::string on_disk(const char* name) const {
        return platform::path_text((disk / name).make_preferred());
    }

    /// A folder item copied daily at 10:30 to b1 (and b2 when `second`), dated, keeping `keep`.
    taskstore::task_item& add_daily_item(std::int16_t keep, bool second = false) {
        ++table.kolvo;
        taskstore::task_item& item = table.item(table.kolvo);
        item.source = on_disk("docs");
        item.kind = 2;
        item.dest1 = on_disk("b1");
        item.add_date1 = 1;
        item.keep1 = keep;
        if (second) {
            item.dest2 = on_disk("b2");
            item.add_date2 = 1;
            item.keep2 = keep;
        }
        item.frequency = 1;
        item.run_date = "08.04.2021";
        item.run_time = "10:30";
        return item;
    }

    void save() { ASSERT_TRUE(taskstore::save_task_files(folder.path(), table).ok()); }

    engine loaded_engine() {
        save();
        engine runner(folder.path(), clock, starter, platform::native_profile());
        runner.load();
        return runner;
    }

    /// Moves the clock to 10:30 on 8 April 2021 plus `days` and ticks; makes each copy whose
    /// job already ended with success, as the real commands would have.
    void run_day(engine& runner, int days) {
        clock.set(taskstore::add_days({2021, 4, 8}, days), "10:30:00");
        const std::size_t before = starter.jobs.size();
        runner.tick();
        for (std::size_t i = before; i < starter.jobs.size(); ++i) {
            if (starter.jobs[i].state == jobs::job_state::succeeded) {
                make_copy(copy_path_of(i));
            }
        }
    }

    /// The path the i-th started job's copy stands under once it has succeeded.
    std::string copy_path_of(std::size_t i) const { return starter.jobs.at(i).job.copy_path; }

    /// A copy folder with a file and a subfolder, or an archive file when the path says so.
    static void make_copy(const std::filesystem::path& path) {
        if (path.extension() == ".7z") {
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "7z";
            return;
        }
        std::filesystem::create_directories(path / "sub");
        std::ofstream(path / "a.txt") << "a";
        std::ofstream(path / "sub" / "b.txt") << "b";
    }

    std::vector<std::string> ledger_paths() const {
        const std::optional<taskstore::copy_ledger> ledger = taskstore::read_ledger(folder.path());
        if (!ledger) {
            ADD_FAILURE() << "the ledger cannot be read";
            return {};
        }
        std::vector<std::string> paths;
        for (const taskstore::ledger_record& record : *ledger) {
            paths.push_back(record.path);
        }
        return paths;
    }

    taskstore::task_table saved_settings() const {
        taskstore::task_table saved;
        taskstore::load_task(folder.path(), saved);
        return saved;
    }

    test::temp_folder folder;
    test::temp_folder disk;
    test::fake_clock clock{{2021, 4, 8}, "10:30:00"};
    test::fake_job_starter starter{folder.path()};
    taskstore::task_table table;
};

} // namespace telmaris::monitor
