#pragma once

#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/task_files.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace telmaris::test {

/// The built Monitor and job runner copied into a fresh program folder, a disk beside it, and the
/// task saved there in run-once mode.
class monitor_program : public testing::Test {
protected:
    monitor_program() {
        std::filesystem::copy_file(platform::to_path(MONITOR_BINARY), monitor());
        std::filesystem::copy_file(platform::to_path(JOB_RUNNER_BINARY), job_runner());
        std::filesystem::create_directories(disk / "dest");
        today = taskstore::date_text(taskstore::system_clock().today());
    }

    /// The programs in the program folder, under their built names.
    std::filesystem::path monitor() const {
        return program / platform::to_path(MONITOR_BINARY).filename();
    }
    std::filesystem::path job_runner() const {
        return program / platform::to_path(JOB_RUNNER_BINARY).filename();
    }

    /// A folder copied to `dest` with a dated name, keeping one copy.
    static taskstore::task_item folder_item(const std::filesystem::path& source,
                                            const std::filesystem::path& dest) {
        taskstore::task_item item;
        item.source = platform::path_text(source);
        item.kind = 2;
        item.dest1 = platform::path_text(dest);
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

    /// Monitor in run-once mode, started in the program folder, to its end: its exit status, or
    /// -1 when it did not end by itself within a minute.
    int run_once() const { return run_program(monitor(), {}, program.path()).value_or(-1); }

    taskstore::task_table loaded() const {
        taskstore::task_table read;
        taskstore::load_task(program.path(), read);
        return read;
    }

    taskstore::copy_ledger ledger() const {
        return taskstore::read_ledger(program.path()).value_or(taskstore::copy_ledger{{0, 0, "?"}});
    }

    std::vector<taskstore::journal_event> journal_events() const {
        std::vector<taskstore::journal_event> events;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            events.push_back(record.entry.event);
        }
        return events;
    }

    /// The journal's copies made with errors and the files they left out, by their path fields.
    std::vector<std::pair<taskstore::journal_event, std::string>> told_left_out() const {
        std::vector<std::pair<taskstore::journal_event, std::string>> told;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            if (record.entry.event == taskstore::journal_event::job_succeeded_with_errors ||
                record.entry.event == taskstore::journal_event::file_unreadable) {
                told.emplace_back(record.entry.event, record.entry.copy_path);
            }
        }
        return told;
    }

    temp_folder program;
    temp_folder disk;
    std::string today;
};

} // namespace telmaris::test
