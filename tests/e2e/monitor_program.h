#pragma once

#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_files.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace telmaris::test {

/// The built Monitor and job runner copied into a fresh program folder, a disk beside it, and the
/// task saved there in run-once mode.
class monitor_program : public testing::Test {
protected:
    monitor_program() {
        std::filesystem::copy_file(MONITOR_BINARY, program / "Monitor");
        std::filesystem::copy_file(JOB_RUNNER_BINARY, program / "job_runner");
        std::filesystem::create_directories(disk / "dest");
        today = taskstore::date_text(taskstore::system_clock().today());
    }

    /// A folder copied to `dest` with a dated name, keeping one copy.
    static taskstore::task_item folder_item(const std::filesystem::path& source,
                                            const std::filesystem::path& dest) {
        taskstore::task_item item;
        item.source = source.string();
        item.kind = 2;
        item.dest1 = dest.string();
        item.add_date1 = 1;
        item.keep1 = 1;
        item.keep2 = 1;
        return item;
    }

    void save(const std::vector<taskstore::task_item>& items) {
        taskstore::task_table table;
        table.mode = 1;
        table.kolvo = static_cast<std::int16_t>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            table.item(static_cast<int>(i) + 1) = items[i];
        }
        ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
    }

    /// Monitor in run-once mode, started in the program folder, to its end: its exit status.
    int run_once() const {
        const std::string run = "cd '" + program.path().string() +
                                "' && QT_QPA_PLATFORM=offscreen timeout 60 ./Monitor";
        const int status = std::system(run.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    taskstore::task_table loaded() const {
        taskstore::task_table read;
        taskstore::load_task(program.path(), read);
        return read;
    }

    static std::vector<std::string> names_in(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    temp_folder program;
    temp_folder disk;
    std::string today;
};

} // namespace telmaris::test
