/*
 * Collects what happened to items into reports and hands them to sender_ with lines from the
 * journal. Ended copies gather in pending_, one entry per source, until still_copying denies that
 * source; starts and late copies skip that step. All three paths end in send, which reads the
 * options and the journal anew, so whatever a report should tell must be journaled before these
 * methods are called.
 */
#include "monitor/run_reports.h"

#include "platform/file_ops.h"
#include "taskstore/options_file.h"
#include "taskstore/report_address.h"
#include "taskstore/run_journal.h"

#include <algorithm>
#include <optional>

namespace telmaris::monitor {
namespace {

// Read at each report, so that an address saved by Config takes effect at once.
std::optional<taskstore::report_settings> settings_in(const std::filesystem::path& folder) {
    return taskstore::report_settings_of(taskstore::read_options(folder).found);
}

std::string journal_text(const std::filesystem::path& folder) {
    return platform::read_utf8_file(folder / taskstore::journal_file_name).text;
}

} // namespace

run_reports::run_reports(std::filesystem::path program_folder, report_sender& sender)
    : folder_(std::move(program_folder)), sender_(sender) {}

// Built whether or not starts are wanted; send drops them when the setting is off.
void run_reports::items_started(const std::vector<started_item>& started) {
    std::vector<report_of> reports;
    for (const started_item& item : started) {
        reports.push_back({item.item, item.source, taskstore::report_kind::start});
    }
    send(reports);
}

void run_reports::copies_ended(const std::vector<ended_copy>& copies,
                               const std::function<bool(const std::string&)>& still_copying) {
    for (const ended_copy& copy : copies) {
        // Kept without files it could not read is a run to look at, as run-once's exit says.
        const bool failed = copy.state != jobs::job_state::succeeded || copy.with_errors;
        // Runs are matched by source alone; the item number stays that of the first copy to end.
        const auto run = std::find_if(pending_.begin(), pending_.end(), [&](const pending_run& r) {
            return r.source == copy.source;
        });
        if (run == pending_.end()) {
            pending_.push_back({copy.item, copy.source, failed});
        } else {
            // One failure marks the run for good: destination 1 failing and destination 2
            // succeeding gives a failure report, whichever ends first.
            run->failed = run->failed || failed;
        }
    }
    std::vector<report_of> over;
    // The predicate also does the work: a finished run is copied into `over` before its entry
    // goes, and one still copying stays for a later call.
    std::erase_if(pending_, [&](const pending_run& run) {
        if (still_copying(run.source)) {
            return false;
        }
        over.push_back(
            {run.item, run.source,
             run.failed ? taskstore::report_kind::failure : taskstore::report_kind::success});
        return true;
    });
    send(over);
}

void run_reports::copies_late(const std::vector<overdue_copy>& late) {
    std::vector<report_of> reports;
    for (const overdue_copy& copy : late) {
        // The destination, not 0, makes send look for the overdue line instead of the run's lines.
        reports.push_back(
            {copy.item, copy.source, taskstore::report_kind::failure, copy.destination});
    }
    send(reports);
}

void run_reports::send(const std::vector<report_of>& reports) {
    // Usual while a run still has copies to end; leaving here spares reading both files.
    if (reports.empty()) {
        return;
    }
    const std::optional<taskstore::report_settings> settings = settings_in(folder_);
    if (!settings) {
        return;
    }
    // Read once for the batch, so all its reports draw on the same state of the journal.
    const std::string text = journal_text(folder_);
    for (const report_of& report : reports) {
        if (report.kind == taskstore::report_kind::start && !settings->report_start) {
            continue;
        }
        std::vector<std::string> lines;
        if (report.late_destination == 0) {
            lines = taskstore::run_lines(text, report.source);
        } else if (const std::optional<std::string> line =
                       taskstore::overdue_line(text, report.source, report.late_destination)) {
            // With no such line found, `lines` stays empty and the report is sent all the same.
            lines.push_back(*line);
        }
        sender_.send({taskstore::report_endpoint(settings->url, report.kind),
                      taskstore::report_body(lines), report.item, report.source});
    }
}

} // namespace telmaris::monitor
