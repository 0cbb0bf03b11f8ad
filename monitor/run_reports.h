#pragma once

#include "monitor/engine.h"
#include "monitor/late_copies.h"
#include "monitor/report_sender.h"
#include "taskstore/report_address.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The reports of runs sent off the machine when options.ini gives an address: an item's run once
// none of its copies is still running (the address itself, or its /fail when any copy did not
// succeed whole), each late copy as journaled (once a day, as a failure), and with
// `report_start=1` each start. Each body holds the journal's lines of what it tells.
namespace telmaris::monitor {

class run_reports {
public:
    run_reports(std::filesystem::path program_folder, report_sender& sender);

    void items_started(const std::vector<started_item>& started);
    /// `still_copying` tells whether a source has copies of this run yet to end.
    void copies_ended(const std::vector<ended_copy>& copies,
                      const std::function<bool(const std::string&)>& still_copying);
    void copies_late(const std::vector<overdue_copy>& late);

private:
    /// One report to send: its item, its kind, and for a late copy the destination whose
    /// copy-overdue line it carries (0: the item's latest run's lines).
    struct report_of {
        int item = 0;
        std::string source;
        taskstore::report_kind kind = taskstore::report_kind::success;
        int late_destination = 0;
    };
    /// Sends `reports` when options.ini gives an address (and asks for starts, for a start),
    /// each with its lines as the journal holds them now.
    void send(const std::vector<report_of>& reports);

    struct pending_run {
        int item = 0;
        std::string source;
        bool failed = false;
    };

    std::filesystem::path folder_;
    report_sender& sender_;
    std::vector<pending_run> pending_;
};

} // namespace telmaris::monitor
