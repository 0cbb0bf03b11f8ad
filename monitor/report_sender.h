#pragma once

#include "platform/http_post.h"
#include "taskstore/clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

// Reports of runs sent to their address on a thread of their own, so that a slow or absent
// service never holds up a tick: each tried a few times a minute apart, then journaled once.
namespace telmaris::monitor {

struct outgoing_report {
    std::string url; ///< where it goes, with its secret path: never journaled
    std::string body;
    int item = 0; ///< what the journal's line about it names
    std::string source;
};

struct report_timing {
    int tries = 3;
    std::chrono::milliseconds between = std::chrono::minutes(1);
    std::chrono::seconds timeout = std::chrono::seconds(10);
};

using report_post = std::function<platform::http_answer(
    const std::string& url, std::string_view body, std::chrono::seconds timeout,
    const std::atomic<bool>* cancel)>;

class report_sender {
public:
    report_sender(std::filesystem::path program_folder, const taskstore::clock& clock,
                  report_timing timing = {}, report_post post = platform::post_text);
    report_sender(const report_sender&) = delete;
    report_sender& operator=(const report_sender&) = delete;
    /// Gives up what is being sent; what is left is journaled as not sent (the program ends).
    ~report_sender();

    void send(outgoing_report report);

    /// For a program about to end: each report still waiting is tried once more at most, none
    /// again after a failure, until all are done or `deadline`; those left are journaled as not
    /// sent.
    void finish(std::chrono::steady_clock::time_point deadline);

private:
    struct queued {
        outgoing_report report;
        int tries = 0;
        std::chrono::steady_clock::time_point due;
    };
    void work();
    void journal_failure(const outgoing_report& report, const std::string& why) const;
    /// Journals what waits and what is being sent as not sent, and stops the worker.
    void give_up_left();

    std::filesystem::path folder_;
    const taskstore::clock& clock_;
    report_timing timing_;
    report_post post_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<queued> queue_;
    /// The report the worker is sending now, when it is sending one.
    std::optional<outgoing_report> in_flight_;
    bool finishing_ = false;
    bool stopping_ = false;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

} // namespace telmaris::monitor
