/*
 * Checks the way from ended copies to a posted report, with no network: report_sender gets a
 * posting function that records what it is sent and answers from a script. The later tests put
 * run_reports in front of it, so that options.ini and the journal in a temporary program folder
 * decide what is posted and where. Posting goes on beside the test, which therefore polls for
 * results and shares the fake's list under a mutex. Failures are read back from the journal.
 */
#include "monitor/report_sender.h"
#include "monitor/run_reports.h"
#include "taskstore/run_journal.h"
#include "tests/support/fake_clock.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace telmaris::monitor {
namespace {

using namespace std::chrono_literals;

// The journal may name the host and port, but not the path: the tests look there for the word at
// its end.
constexpr const char* secret_url = "https://hc.example:8443/ping/6f1d-secret";

// What a fake service was sent, and the answers it gives in turn (the last one again after).
struct fake_service {
    // Guards sent, which the posting function fills while the test reads it. The tests set answers
    // and delay before they make a sender, so delay is read without the lock.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<platform::http_answer> answers{{platform::http_failure::none, 200, "OK", {}}};
    std::chrono::milliseconds delay{0};

    report_post post() {
        // Captures this, so the fake must outlive the sender that holds the function; here it is a
        // member of the fixture and the senders are locals of the tests.
        return [this](const std::string& url, std::string_view body, std::chrono::seconds,
                      const std::atomic<bool>* cancel) {
            // The delay is slept in steps of a millisecond so that a cancel is noticed at once. A
            // cancelled post returns before it is recorded, so count() leaves it out.
            const auto until = std::chrono::steady_clock::now() + delay;
            while (std::chrono::steady_clock::now() < until) {
                if (cancel->load()) {
                    return platform::http_answer{platform::http_failure::cancelled, 0, {}, "x"};
                }
                std::this_thread::sleep_for(1ms);
            }
            const std::lock_guard lock(mutex);
            sent.emplace_back(url, std::string(body));
            // With the answers 503 and 200, the first post gets index min(1, 2) - 1 = 0, the
            // second index 1, and a third min(3, 2) - 1 = 1 again. The list must not be empty, or
            // the index would wrap below zero.
            return answers[std::min(sent.size(), answers.size()) - 1];
        };
    }
    std::size_t count() {
        const std::lock_guard lock(mutex);
        return sent.size();
    }
};

// Gives up after 2000 pauses of at least a millisecond. The condition is asked once more after the
// loop, so it must bear being called again after it came true.
template <typename Done> bool eventually(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

struct sender_test : ::testing::Test {
    test::temp_folder program;
    test::fake_clock clock{taskstore::calendar_date{2027, 1, 3}, "10:00:05"};
    fake_service service;

    std::string journal() { return test::file_text(program / taskstore::journal_file_name); }
};

TEST_F(sender_test, a_report_that_cannot_be_sent_is_tried_three_times_then_journaled_by_host) {
    service.answers = {{platform::http_failure::refused, 0, {}, "Couldn't connect to server"}};
    {
        report_sender sender(program.path(), clock, {3, 20ms, 10s}, service.post());
        sender.send({secret_url, "body", 2, "/docs"});
        ASSERT_TRUE(
            eventually([&] { return journal().find("report-failed") != std::string::npos; }));
        // Three times the 20 ms given to the sender: time for a fourth post to show itself, so
        // that the count proves the trying has stopped.
        std::this_thread::sleep_for(60ms);
        EXPECT_EQ(service.count(), 3u);
    }
    // The whole text is compared, after the sender is gone: one line for three failed posts, its
    // destination column empty.
    EXPECT_EQ(journal(), "2027-01-03 10:00:05\treport-failed\t2\t\t/docs\t\thc.example:8443: "
                         "Couldn't connect to server after 3 tries\n");
}

TEST_F(sender_test, a_report_answered_on_a_later_try_leaves_no_line) {
    service.answers = {{platform::http_failure::none, 503, "Service Unavailable", {}},
                       {platform::http_failure::none, 200, "OK", {}}};
    {
        report_sender sender(program.path(), clock, {3, 10ms, 10s}, service.post());
        sender.send({secret_url, "body", 1, "/docs"});
        // The second post is counted before its answer is back at the sender, so the journal is
        // read only after the block has destroyed the sender.
        ASSERT_TRUE(eventually([&] { return service.count() == 2; }));
    }
    EXPECT_EQ(journal(), "");
}

// A slow service never holds up the caller, and an ending program waits for it at most so long.
TEST_F(sender_test, sending_returns_at_once_and_the_end_waits_no_longer_than_its_deadline) {
    // Longer than the limits below: a send() that waited for the answer would break the 50 ms, a
    // finish() that did would break the second.
    service.delay = 5s;
    report_sender sender(program.path(), clock, {3, 10ms, 10s}, service.post());
    const auto begun = std::chrono::steady_clock::now();
    sender.send({secret_url, "body", 1, "/docs"});
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 50ms);
    sender.finish(std::chrono::steady_clock::now() + 200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 1s);
    EXPECT_NE(journal().find("report-failed\t1\t\t/docs\t\thc.example:8443: no answer before "
                             "Monitor ended"),
              std::string::npos);
    EXPECT_EQ(journal().find("secret"), std::string::npos) << journal();
}

TEST_F(sender_test, at_the_end_a_failed_report_is_not_tried_again) {
    service.answers = {{platform::http_failure::timed_out, 0, {}, "Timeout was reached"}};
    report_sender sender(program.path(), clock, {3, 10ms, 10s}, service.post());
    sender.send({secret_url, "body", 1, "/docs"});
    // Two seconds would leave room for more tries 10 ms apart, so the single post shows that
    // ending stops them, not a lack of time.
    sender.finish(std::chrono::steady_clock::now() + 2s);
    EXPECT_EQ(service.count(), 1u);
    EXPECT_NE(journal().find("Timeout was reached after 1 try"), std::string::npos);
}

ended_copy ended(int item, const std::string& source, jobs::job_state state,
                 bool with_errors = false) {
    ended_copy copy;
    copy.item = item;
    copy.source = source;
    copy.state = state;
    copy.with_errors = with_errors;
    return copy;
}

// An item's run is reported once all its copies ended, as a failure when any did not succeed
// whole, with the journal's lines of that run.
TEST_F(sender_test, each_item_run_is_reported_once_its_copies_have_all_ended) {
    test::write_file(program / "options.ini",
                     std::string("report_url=") + secret_url + "\nreport_start=1\n");
    // The lines of the two items are mixed, so a report's body has to be picked out by item.
    test::write_file(program / taskstore::journal_file_name,
                     "2027-01-03 10:00:00\titem-started\t1\t\t/docs\t\tdue\n"
                     "2027-01-03 10:00:00\titem-started\t2\t\t/photos\t\tdue\n"
                     "2027-01-03 10:00:03\tjob-succeeded\t1\t1\t/docs\t/b/docs\t3 s\n"
                     "2027-01-03 10:00:04\tjob-failed\t2\t2\t/photos\t/c/photos\tcp: gone\n");
    {
        report_sender sender(program.path(), clock, {1, 10ms, 10s}, service.post());
        run_reports reports(program.path(), sender);
        reports.items_started({{1, "/docs"}});
        std::set<std::string> running{"/docs", "/photos"};
        // Sees running by reference: erasing a source below changes the answer for the next call.
        // The first /docs copy ends while /docs is still in the set and sends nothing, which
        // leaves three posts in all.
        const auto still = [&](const std::string& source) { return running.contains(source); };
        reports.copies_ended({ended(1, "/docs", jobs::job_state::succeeded)}, still);
        running.erase("/photos");
        // The job succeeded but with errors, which is enough for the /fail address.
        reports.copies_ended({ended(2, "/photos", jobs::job_state::succeeded, true)}, still);
        running.erase("/docs");
        reports.copies_ended({ended(1, "/docs", jobs::job_state::succeeded)}, still);
        ASSERT_TRUE(eventually([&] { return service.count() == 3; }));
    }
    const std::lock_guard lock(service.mutex);
    ASSERT_EQ(service.sent.size(), 3u);
    EXPECT_EQ(service.sent[0].first, std::string(secret_url) + "/start");
    EXPECT_EQ(service.sent[1].first, std::string(secret_url) + "/fail");
    EXPECT_EQ(service.sent[1].second,
              "2027-01-03 10:00:00\titem-started\t2\t\t/photos\t\tdue\n"
              "2027-01-03 10:00:04\tjob-failed\t2\t2\t/photos\t/c/photos\tcp: gone\n");
    EXPECT_EQ(service.sent[2].first, secret_url);
    EXPECT_NE(service.sent[2].second.find("job-succeeded\t1\t1\t/docs"), std::string::npos);
}

TEST_F(sender_test, nothing_is_sent_without_an_address_and_a_late_copy_is_a_failure) {
    test::write_file(program / taskstore::journal_file_name,
                     "2027-01-03 10:00:00\tcopy-overdue\t1\t2\t/docs\t\tsince 2026-12-20\n");
    report_sender sender(program.path(), clock, {1, 10ms, 10s}, service.post());
    run_reports reports(program.path(), sender);
    reports.copies_late({{1, "/docs", 2, std::nullopt, 14}});
    reports.items_started({{1, "/docs"}});
    // Time for a wrongly sent report to arrive before the count is taken.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(service.count(), 0u);
    // Written after reports was made, yet expected to hold for the next call: the address is not
    // fixed at construction.
    test::write_file(program / "options.ini", std::string("report_url=") + secret_url + "\n");
    reports.items_started({{1, "/docs"}}); // no report_start: no start report
    reports.copies_late({{1, "/docs", 2, std::nullopt, 14}});
    ASSERT_TRUE(eventually([&] { return service.count() == 1; }));
    const std::lock_guard lock(service.mutex);
    EXPECT_EQ(service.sent[0].first, std::string(secret_url) + "/fail");
    EXPECT_EQ(service.sent[0].second,
              "2027-01-03 10:00:00\tcopy-overdue\t1\t2\t/docs\t\tsince 2026-12-20\n");
}

} // namespace
} // namespace telmaris::monitor
