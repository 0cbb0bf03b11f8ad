/*
 * Runs the built Monitor once against an HTTP server inside the test process and checks the
 * requests it sends, its exit status and its journal. A test first saves a one-item task and
 * writes options.ini with the server's address, then starts Monitor and waits for it to end, and
 * only then reads the recorded requests and runs.log. The folders are new for every test, so the
 * journal holds that test's run alone. Two tests also time the run, since a report that cannot be
 * delivered must not hold up the end for long.
 */
#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/task_files.h"
#include "tests/support/files.h"
#include "tests/support/http_recorder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The built Monitor in run-once mode, reporting its runs to a server of the test's own (through
// libcurl on Linux, WinHTTP on Windows).
struct monitor_reports : ::testing::Test {
    test::temp_folder program;
    test::temp_folder disk;
    // Initialised from `program`, so it has to be declared after it: members are built in
    // declaration order.
    const fs::path monitor = program / fs::path(MONITOR_BINARY).filename();

    void SetUp() override {
        fs::copy_file(platform::to_path(MONITOR_BINARY), monitor);
        fs::copy_file(platform::to_path(JOB_RUNNER_BINARY),
                      program / fs::path(JOB_RUNNER_BINARY).filename());
        fs::create_directories(disk / "b1");
        fs::create_directories(disk / "docs");
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before Monitor starts.
        std::ofstream(disk / "docs" / "a.txt") << "alpha";
    }

    // The source need not exist, which is how a failing run is made. The ASSERT leaves only this
    // helper, so after a failed save the test itself goes on.
    void save_task(const fs::path& source) {
        taskstore::task_table table;
        table.mode = 1;
        table.kolvo = 1;
        taskstore::task_item& item = table.item(1);
        item.source = platform::path_text(source);
        item.kind = 2;
        item.dest1 = platform::path_text(disk / "b1");
        item.add_date1 = 1;
        item.keep1 = 3;
        ASSERT_TRUE(taskstore::save_task_files(program.path(), table).ok());
    }

    // A run with no exit status gives -1, which matches neither the 0 nor the 1 the tests expect.
    int run_monitor() { return test::run_program(monitor, {}).value_or(-1); }

    std::string journal() { return test::file_text(program / "runs.log"); }
};

TEST_F(monitor_reports, a_good_run_reports_its_start_and_its_lines_and_never_journals_the_secret) {
    test::http_recorder server;
    save_task(disk / "docs");
    // The secret is part of the address path, so a journal line quoting the full address would
    // show it. With report_start=1 the run sends two requests, one to /start and one at its end.
    test::write_file(program / "options.ini",
                     "report_url=" + server.url("/ping/9b1e-secret") + "\nreport_start=1\n");
    ASSERT_EQ(run_monitor(), 0);

    const std::vector<test::recorded_request> requests = server.wait_for(2, 5s);
    // Fatal, because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/ping/9b1e-secret/start");
    EXPECT_NE(requests[0].body.find("\titem-started\t1\t"), std::string::npos);
    EXPECT_EQ(requests[1].path, "/ping/9b1e-secret");
    EXPECT_NE(requests[1].body.find("\tjob-succeeded\t1\t1\t"), std::string::npos)
        << requests[1].body;
    EXPECT_NE(requests[1].body.find("\tcopy-recorded\t1\t1\t"), std::string::npos);
    EXPECT_EQ(journal().find("secret"), std::string::npos) << journal();
}

TEST_F(monitor_reports, a_failed_run_goes_to_fail_with_its_failure_in_the_body) {
    test::http_recorder server;
    save_task(disk / "gone");
    test::write_file(program / "options.ini", "report_url=" + server.url("/p/uuid") + "\n");
    EXPECT_EQ(run_monitor(), 1);

    const std::vector<test::recorded_request> requests = server.wait_for(1, 5s);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/p/uuid/fail");
    EXPECT_NE(requests[0].body.find("\tjob-failed\t1\t1\t"), std::string::npos) << requests[0].body;
}

// The service down: the copy is made and credited all the same, and run-once tries once and
// journals the host alone.
TEST_F(monitor_reports, a_service_that_is_down_costs_no_copy_and_is_journaled_once_by_host) {
    int port = 0;
    {
        // The recorder lives only inside this block. Its port number outlasts it, which gives an
        // address where no server of the test listens any more.
        const test::http_recorder gone;
        port = gone.port();
    }
    save_task(disk / "docs");
    const std::string host = "127.0.0.1:" + std::to_string(port);
    test::write_file(program / "options.ini", "report_url=http://" + host + "/ping/secret\n");
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(run_monitor(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 20s);

    const std::string today = taskstore::date_text(taskstore::system_clock().today());
    EXPECT_EQ(test::file_text(disk / "b1" / ("docs_" + today) / "a.txt"), "alpha");
    const std::string lines = journal();
    EXPECT_NE(lines.find("\tcopy-recorded\t1\t1\t"), std::string::npos);
    const std::size_t failed = lines.find("\treport-failed\t1\t\t");
    ASSERT_NE(failed, std::string::npos) << lines;
    // The search starts one past the first match, so it finds only a second report-failed line,
    // which would mean a second try.
    EXPECT_EQ(lines.find("\treport-failed\t", failed + 1), std::string::npos);
    EXPECT_NE(lines.find(host + ": ", failed), std::string::npos);
    EXPECT_EQ(lines.find("secret"), std::string::npos);
}

// A server that takes a minute to answer: run-once waits for it no longer than the report's
// timeout, and tells it.
TEST_F(monitor_reports, a_slow_service_holds_the_end_no_longer_than_the_timeout) {
    // The answer takes 60 seconds and the run is allowed 20, so a Monitor that waited for the
    // answer would fail the time check.
    test::http_recorder server("200 OK", 60s);
    save_task(disk / "docs");
    test::write_file(program / "options.ini", "report_url=" + server.url("/slow/uuid") + "\n");
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(run_monitor(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 20s);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_NE(journal().find("\tcopy-recorded\t1\t1\t"), std::string::npos);
    EXPECT_NE(journal().find("\treport-failed\t1\t\t"), std::string::npos) << journal();
}

} // namespace
} // namespace telmaris
