/*
 * Posts reports from one worker thread, which the first send starts. mutex_ guards the queue, the
 * report in flight and the two plain flags; the worker lets go of it only to wait and to post. A
 * failed report goes back into the queue with a later due time until its tries run out, and is
 * then journaled. changed_ wakes both the worker and a finish that waits for it.
 */
#include "monitor/report_sender.h"

#include "taskstore/report_address.h"
#include "taskstore/run_journal.h"

#include <algorithm>

namespace telmaris::monitor {
namespace {

std::string why_not_sent(const platform::http_answer& answer) {
    if (answer.failure == platform::http_failure::none) {
        std::string why = "answered HTTP " + std::to_string(answer.status);
        return answer.status_text.empty() ? why : why + ' ' + answer.status_text;
    }
    return answer.detail;
}

} // namespace

report_sender::report_sender(std::filesystem::path program_folder, const taskstore::clock& clock,
                             report_timing timing, report_post post)
    : folder_(std::move(program_folder)), clock_(clock), timing_(timing), post_(std::move(post)) {}

report_sender::~report_sender() {
    {
        // The lock ends with this block: the worker needs mutex_ to come back from its post, so
        // joining with it held would hang.
        const std::lock_guard lock(mutex_);
        give_up_left();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

void report_sender::send(outgoing_report report) {
    const std::lock_guard lock(mutex_);
    queue_.push_back({std::move(report), 0, std::chrono::steady_clock::now()});
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { work(); });
    }
    changed_.notify_all();
}

void report_sender::finish(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    const auto now = std::chrono::steady_clock::now();
    // Retries waiting out their minute become due now; work() queues none again once finishing_ is
    // set.
    for (queued& waiting : queue_) {
        waiting.due = std::min(waiting.due, now);
    }
    changed_.notify_all();
    // An empty queue is not enough, as the last report may still be in flight.
    changed_.wait_until(lock, deadline, [&] { return queue_.empty() && !in_flight_; });
    give_up_left();
}

void report_sender::give_up_left() {
    // Runs from finish and again from the destructor; the second call must not journal anything
    // twice.
    if (stopping_) {
        return;
    }
    for (const queued& left : queue_) {
        journal_failure(left.report, "not sent before Monitor ended");
    }
    if (in_flight_) {
        journal_failure(*in_flight_, "no answer before Monitor ended");
    }
    queue_.clear();
    stopping_ = true;
    // Atomic because the post is handed its address and runs without mutex_.
    cancel_ = true;
    changed_.notify_all();
}

void report_sender::work() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto next =
            std::min_element(queue_.begin(), queue_.end(),
                             [](const queued& a, const queued& b) { return a.due < b.due; });
        if (next->due > std::chrono::steady_clock::now()) {
            changed_.wait_until(lock, next->due);
            continue;
        }
        // Moved out before unlocking, since a send during the post may grow the queue and
        // invalidate the iterator.
        queued sending = std::move(*next);
        queue_.erase(next);
        in_flight_ = sending.report;
        lock.unlock();
        const platform::http_answer answer =
            post_(sending.report.url, sending.report.body, timing_.timeout, &cancel_);
        lock.lock();
        in_flight_.reset();
        ++sending.tries;
        // A report given up at the end was told then.
        if (!answer.succeeded() && !stopping_) {
            // With the default timing a report that keeps failing is tried three times, a minute
            // after each failure, then journaled with "after 3 tries".
            if (sending.tries < timing_.tries && !finishing_) {
                sending.due = std::chrono::steady_clock::now() + timing_.between;
                queue_.push_back(std::move(sending));
            } else {
                journal_failure(sending.report, why_not_sent(answer) + " after " +
                                                    std::to_string(sending.tries) +
                                                    (sending.tries == 1 ? " try" : " tries"));
            }
        }
        changed_.notify_all();
    }
}

void report_sender::journal_failure(const outgoing_report& report, const std::string& why) const {
    taskstore::run_journal(folder_, clock_)
        .write({taskstore::journal_event::report_failed,
                report.item,
                0,
                report.source,
                {},
                taskstore::report_host(report.url) + ": " + why});
}

} // namespace telmaris::monitor
