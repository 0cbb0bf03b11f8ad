#pragma once

#include "platform/file_ops.h"
#include "tests/e2e/monitor_program.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace telmaris::test {

/// The fault table's program folder, with a canary tree outside every destination that must
/// survive every row. Programs still running from the folder are ended with it.
class monitor_faults : public monitor_program {
protected:
    monitor_faults() {
        std::filesystem::create_directories(canary / "deep");
        write_file(canary / "deep" / "victim.txt", "keep");
    }

    ~monitor_faults() override {
        EXPECT_EQ(file_text(canary / "deep" / "victim.txt"), "keep") << "outside a destination";
        end_programs_in(program.path());
    }

    /// Dated and keeping three, so that the rows that rotate have room to.
    static taskstore::task_item folder_item(const std::filesystem::path& source,
                                            const std::filesystem::path& dest) {
        taskstore::task_item item = monitor_program::folder_item(source, dest);
        item.keep1 = 3;
        return item;
    }

    /// `item` packed to its first destination by the slow stand-in archiver, copied onto the
    /// disk, which appends a line to `log` for each archive it completed.
    void archive_slowly(taskstore::task_item& item, const std::filesystem::path& log) const {
        const std::filesystem::path built = platform::to_path(SLOW_ARCHIVER_BINARY);
        const std::filesystem::path archiver = disk / built.filename();
        if (!std::filesystem::exists(archiver)) {
            std::filesystem::copy_file(built, archiver);
        }
        item.kind = 1;
        item.arc_on1 = 1;
        item.arc_cmd1 = platform::path_text(archiver) + " " + platform::path_text(log);
    }

    /// A resident Monitor started on a task with nothing due, its window shown or hidden, once
    /// it has begun its work (its end then journaled): nothing when it did not start.
    std::optional<process> start_resident(bool hidden) {
        std::filesystem::create_directories(disk / "src");
        taskstore::task_table table;
        table.mode = 2;
        table.invisible = hidden ? 1 : 0;
        table.kolvo = 1;
        table.item(1) = folder_item(disk / "src", disk / "dest");
        table.item(1).frequency = 1;
        table.item(1).run_date = "01.01.9999";
        table.item(1).run_time = "10:30";
        if (!taskstore::save_task_files(program.path(), table).ok()) {
            return std::nullopt;
        }
        const std::optional<process> resident = start_program(monitor(), {}, program.path());
        if (resident && !eventually([&] {
                const std::vector<taskstore::journal_event> events = journal_events();
                return std::find(events.begin(), events.end(),
                                 taskstore::journal_event::monitor_started) != events.end();
            })) {
            kill_program(*resident);
            return std::nullopt;
        }
        return resident;
    }

    temp_folder canary;
};

} // namespace telmaris::test
