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

void run_reports::items_started(const std::vector<started_item>& started) {
    if (started.empty()) {
        return;
    }
    const std::optional<taskstore::report_settings> settings = settings_in(folder_);
    if (!settings || !settings->report_start) {
        return;
    }
    const std::string text = journal_text(folder_);
    for (const started_item& item : started) {
        sender_.send({taskstore::report_endpoint(settings->url, taskstore::report_kind::start),
                      taskstore::report_body(taskstore::run_lines(text, item.source)), item.item,
                      item.source});
    }
}

void run_reports::copies_ended(const std::vector<ended_copy>& copies,
                               const std::function<bool(const std::string&)>& still_copying) {
    for (const ended_copy& copy : copies) {
        // Kept without files it could not read is a run to look at, as run-once's exit says.
        const bool failed = copy.state != jobs::job_state::succeeded || copy.with_errors;
        const auto run = std::find_if(pending_.begin(), pending_.end(), [&](const pending_run& r) {
            return r.source == copy.source;
        });
        if (run == pending_.end()) {
            pending_.push_back({copy.item, copy.source, failed});
        } else {
            run->failed = run->failed || failed;
        }
    }
    std::vector<pending_run> over;
    std::erase_if(pending_, [&](const pending_run& run) {
        if (still_copying(run.source)) {
            return false;
        }
        over.push_back(run);
        return true;
    });
    if (over.empty()) {
        return;
    }
    const std::optional<taskstore::report_settings> settings = settings_in(folder_);
    if (!settings) {
        return;
    }
    const std::string text = journal_text(folder_);
    for (const pending_run& run : over) {
        const auto kind =
            run.failed ? taskstore::report_kind::failure : taskstore::report_kind::success;
        sender_.send({taskstore::report_endpoint(settings->url, kind),
                      taskstore::report_body(taskstore::run_lines(text, run.source)), run.item,
                      run.source});
    }
}

void run_reports::copies_late(const std::vector<overdue_copy>& late) {
    if (late.empty()) {
        return;
    }
    const std::optional<taskstore::report_settings> settings = settings_in(folder_);
    if (!settings) {
        return;
    }
    const std::string text = journal_text(folder_);
    for (const overdue_copy& copy : late) {
        const std::optional<std::string> line =
            taskstore::overdue_line(text, copy.source, copy.destination);
        sender_.send(
            {taskstore::report_endpoint(settings->url, taskstore::report_kind::failure),
             taskstore::report_body(line ? std::vector{*line} : std::vector<std::string>{}),
             copy.item, copy.source});
    }
}

} // namespace telmaris::monitor
