// A copy to a remote on Windows through the built Monitor.exe and job_runner.exe, with a
// stand-in rclone.exe beside them that records its arguments: the exact lists it is given.
#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_files.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using platform::to_path;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(remote_copy, rclone_beside_the_programs_is_given_exact_argument_lists) {
    const test::temp_folder program;
    const test::temp_folder disk;
    fs::copy_file(to_path(MONITOR_BINARY), program / "Monitor.exe");
    fs::copy_file(to_path(JOB_RUNNER_BINARY), program / "job_runner.exe");
    // Found where the zip's users put it: beside the programs, with no rclone= line.
    fs::copy_file(to_path(STAND_IN_RCLONE_BINARY), program / "rclone.exe");
    const fs::path log = disk / "rclone.log";
    ::_putenv_s("STAND_IN_RCLONE_LOG", path_text(log).c_str());
    const fs::path docs = disk / "My docs";
    fs::create_directories(docs);
    test::write_file(docs / "a.txt", "alpha");

    taskstore::task_table table;
    table.mode = 1;
    table.kolvo = 1;
    taskstore::task_item& item = table.item(1);
    item.source = path_text(docs);
    item.kind = 2;
    item.dest1 = "rclone:nas:backups";
    item.add_date1 = 1;
    item.keep1 = 3;
    item.keep2 = 1;
    ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
    const std::string today = taskstore::date_text(taskstore::system_clock().today());
    ASSERT_EQ(test::run_program(program / "Monitor.exe", {}), 0);
    ::_putenv_s("STAND_IN_RCLONE_LOG", "");

    const std::vector<std::string> calls = lines_of(test::file_text(log));
    ASSERT_EQ(calls.size(), 4U) << test::file_text(log);
    const std::string prefix = "copy\t--ask-password=false\t--\t" + item.source + "\t";
    ASSERT_TRUE(calls[1].starts_with(prefix)) << calls[1];
    const std::string staging = calls[1].substr(prefix.size());
    EXPECT_TRUE(staging.starts_with("nas:backups/.telmaris-unfinished-")) << staging;
    const std::string copy = "nas:backups/My docs_" + today;
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "lsf\t--ask-password=false\t--\tnas:backups",
                  prefix + staging,
                  "check\t--one-way\t--ask-password=false\t--\t" + item.source + "\t" + staging,
                  "moveto\t--ask-password=false\t--\t" + staging + "\t" + copy,
              }));
    EXPECT_EQ(taskstore::read_ledger(program.path()),
              (taskstore::copy_ledger{{1, 1, "rclone:" + copy}}));
}

} // namespace
} // namespace telmaris
