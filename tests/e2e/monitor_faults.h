#pragma once

#include "platform/file_ops.h"
#include "tests/e2e/monitor_program.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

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

    temp_folder canary;
};

} // namespace telmaris::test
