#pragma once

#include <cstdint>
#include <string>

namespace telmaris::taskstore {

/// One file or folder of the task and how it is copied to its one or two destinations.
struct task_item {
    std::string source;    ///< full path of the file or folder to copy
    std::int16_t kind = 0; ///< 1: a file, 2: a folder
    std::string dest1;     ///< folder under which copies are made
    std::int16_t add_date1 = 0;
    std::string dest2; ///< empty: destination 2 is not used
    std::int16_t add_date2 = 0;
    std::int16_t frequency = 0; ///< schedule code 0 to 9, -1 when none was chosen
    /// The next day the item is due, as date text dd.mm.yyyy. The editor keeps what was typed;
    /// the runner's loader keeps the calendar date it parsed, written back as its date text.
    std::string run_date;
    std::string run_time; ///< hh:mm
    std::int16_t keep_all1 = 0;
    std::int16_t keep_all2 = 0;
    std::int16_t keep1 = 0;
    std::int16_t keep2 = 0;
    std::int16_t made1 = 0;
    std::int16_t made2 = 0;
    std::string arc_cmd1; ///< archiver path ending in .exe, then its parameters
    std::int16_t arc_on1 = 0;
    std::string arc_cmd2;
    std::int16_t arc_on2 = 0;

    /// Kind 1; any other kind is copied as a folder.
    bool is_file() const { return kind == 1; }

    bool operator==(const task_item&) const = default;
};

} // namespace telmaris::taskstore
