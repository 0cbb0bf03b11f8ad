// A copy to a remote on Windows through the built Monitor.exe and job_runner.exe, with a
// stand-in rclone.exe beside them that records its arguments: the exact lists it is given.
#include "jobs/failure_reason.h"
#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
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

// A program folder with the built programs and the stand-in rclone, and a source folder.
class remote_copy : public testing::Test {
protected:
    remote_copy() {
        fs::copy_file(to_path(MONITOR_BINARY), program / "Monitor.exe");
        fs::copy_file(to_path(JOB_RUNNER_BINARY), program / "job_runner.exe");
        // Found where the zip's users put it: beside the programs, with no rclone= line.
        fs::copy_file(to_path(STAND_IN_RCLONE_BINARY), program / "rclone.exe");
        ::_putenv_s("STAND_IN_RCLONE_LOG", path_text(log).c_str());
        fs::create_directories(docs);
        test::write_file(docs / "a.txt", "alpha");
    }

    ~remote_copy() override { ::_putenv_s("STAND_IN_RCLONE_LOG", ""); }

    /// Monitor run once with the source copied to `destination`, dated, keeping three: its exit
    /// status, or -1 when it did not end within `seconds`.
    int run_once(const std::string& destination, int seconds = 60) {
        taskstore::task_table table;
        table.mode = 1;
        table.kolvo = 1;
        taskstore::task_item& item = table.item(1);
        item.source = path_text(docs);
        item.kind = 2;
        item.dest1 = destination;
        item.add_date1 = 1;
        item.keep1 = 3;
        item.keep2 = 1;
        EXPECT_TRUE(taskstore::save_task_files(program.path(), table).ok());
        return test::run_program(program / "Monitor.exe", {}, {}, seconds).value_or(-1);
    }

    /// The argument lists rclone was given, one per run.
    std::vector<std::string> calls() const { return lines_of(test::file_text(log)); }

    const test::temp_folder program;
    const test::temp_folder disk;
    const fs::path log = disk / "rclone.log";
    const fs::path docs = disk / "My docs";
};

TEST_F(remote_copy, rclone_beside_the_programs_is_given_exact_argument_lists) {
    const std::string today = taskstore::date_text(taskstore::system_clock().today());
    ASSERT_EQ(run_once("rclone:nas:backups"), 0);

    const std::vector<std::string> calls = this->calls();
    ASSERT_EQ(calls.size(), 4U) << test::file_text(log);
    const std::string source = path_text(docs);
    const std::string prefix =
        "copy\t--stats\t10s\t--stats-one-line\t--stats-log-level\tNOTICE\t"
        "--no-check-dest\t--create-empty-src-dirs\t--ask-password=false\t--\t" +
        source + "\t";
    ASSERT_TRUE(calls[1].starts_with(prefix)) << calls[1];
    const std::string staging = calls[1].substr(prefix.size());
    EXPECT_TRUE(staging.starts_with("nas:backups/.telmaris-unfinished-")) << staging;
    const std::string copy = "nas:backups/My docs_" + today;
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "lsf\t--ask-password=false\t--\tnas:backups",
                  prefix + staging,
                  "check\t--one-way\t--size-only\t--checkers\t2\t--ask-password=false\t--\t" +
                      source + "\t" + staging,
                  "moveto\t--ask-password=false\t--\t" + staging + "\t" + copy,
              }));
    EXPECT_EQ(taskstore::read_ledger(program.path()),
              (taskstore::copy_ledger{{1, 1, "rclone:" + copy}}));
}

TEST_F(remote_copy, a_remote_that_stops_answering_ends_the_copy_a_minute_on_told_unreachable) {
    // The stand-in's copy to `down` tells its remote unreachable until it is stopped.
    ASSERT_EQ(run_once("rclone:down:backups", 180), 1);

    const std::vector<std::string> calls = this->calls();
    ASSERT_EQ(calls.size(), 3U) << test::file_text(log);
    const std::string prefix =
        "copy\t--stats\t10s\t--stats-one-line\t--stats-log-level\tNOTICE\t"
        "--no-check-dest\t--create-empty-src-dirs\t--ask-password=false\t--\t" +
        path_text(docs) + "\t";
    ASSERT_TRUE(calls[1].starts_with(prefix)) << calls[1];
    // Its staging is purged with a single try, not for minutes.
    EXPECT_EQ(calls[2], "purge\t--retries\t1\t--low-level-retries\t1\t--ask-password=false\t--\t" +
                            calls[1].substr(prefix.size()));
    std::vector<jobs::reason_kind> failed;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        if (record.entry.event == taskstore::journal_event::job_failed) {
            failed.push_back(jobs::reason_of_detail(record.entry.detail).kind);
            EXPECT_NE(record.entry.detail.find("stopped answering for a minute"), std::string::npos)
                << record.entry.detail;
        }
    }
    EXPECT_EQ(failed, std::vector<jobs::reason_kind>{jobs::reason_kind::remote_unreachable});
    EXPECT_EQ(taskstore::read_ledger(program.path()), taskstore::copy_ledger{});
}

} // namespace
} // namespace telmaris
