#pragma once

#include "taskstore/calendar_date.h"
#include "taskstore/clock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// runs.log in the program folder: one line for every run, copy, failure, deletion and skip, for a
// person to read and a script to parse. It is only ever written; no schedule is read from it.
namespace telmaris::taskstore {

inline constexpr const char* journal_file_name = "runs.log";
inline constexpr const char* older_journal_file_name = "runs.1.log";
/// Past this size the journal becomes runs.1.log, so that it never grows without end.
inline constexpr std::uintmax_t journal_limit = 1024 * 1024;

enum class journal_event {
    item_started,              ///< detail: due, catch-up, run-once or run-now
    job_succeeded,             ///< detail: the duration
    job_succeeded_with_errors, ///< kept without source files it could not read; detail: how many
    file_unreadable,           ///< one of those files, as the copy path; after its job's line
    job_failed,                ///< detail: the command, its exit status, its last error line
    job_not_started,           ///< detail: why
    job_stopped,               ///< ended on request; detail: after how long
    copy_recorded,             ///< the copy entered the ledger
    copy_deleted,              ///< an old copy rotated out
    copy_thinned,              ///< an old copy no rule of its thinning keeps; detail: which rule
    destination_skipped,       ///< detail: why
    item_never_runs,           ///< detail: the field that can never match
    task_unreadable,           ///< detail: which file, what failed
    ledger_unwritable,         ///< the copies ended stay uncredited; detail: why
    job_file_refused,          ///< a file in jobs/ named a path it may not; detail: which, why
    option_line_ignored,       ///< options.ini holds a line that is no `key=value`; detail: which
    copy_restored,             ///< a copy or part of it put back; detail: what, where to
    restore_failed,            ///< nothing was put back; detail: why
    copy_checked,              ///< a copy compared or tested; detail: the result
    destination_waiting, ///< a destination folder is absent: tried again each minute; detail: until
    copy_overdue,        ///< the newest good copy is older than the schedule allows; detail: since
    links_unsupported,   ///< a linked copy's destination takes no hard links: copies are made whole
    report_failed,       ///< a run's report did not reach its address; detail: the host and why
    monitor_started,
    monitor_ended,
};

/// The event's name as the journal writes it.
std::string_view event_name(journal_event event);
std::optional<journal_event> event_named(std::string_view name);

struct journal_entry {
    journal_event event = journal_event::monitor_started;
    int item = 0;        ///< 0 when the event is not about one item
    int destination = 0; ///< 0 when it is not about one destination
    std::string source;
    std::string copy_path;
    std::string detail;
    bool operator==(const journal_entry&) const = default;
};

/// A journal line as it stands in the file, with its time.
struct journal_record {
    std::string time; ///< yyyy-mm-dd hh:mm:ss
    journal_entry entry;
    bool operator==(const journal_record&) const = default;
};

/// The line for `entry` at `day` and the clock's `time_text` (9:05:07): the time, the event, the
/// item, the destination, the source, the copy path and the detail, separated by tabs and ended by
/// a line feed. Backslashes, tabs, line ends and other control characters in a field are written
/// as \\, \t, \n, \r and \xNN, so that an entry is always one line of seven fields; so is each
/// byte that is no character of UTF-8, so that the journal is UTF-8 throughout.
std::string journal_line(const journal_entry& entry, calendar_date day, std::string_view time_text);

/// The record of one line (without its line feed); nothing when it is not a journal line.
std::optional<journal_record> parse_journal_line(std::string_view line);

/// The lines of the full journal `text` that its turn hands on to the fresh one, in their order:
/// the newest copy kept of each source and destination in each folder, so that the last good copy
/// stays findable however many lines came after it.
std::string lines_carried_forward(std::string_view text);

/// Writes entries to the journal of a program folder, each line appended whole.
class run_journal {
public:
    run_journal(std::filesystem::path folder, const clock& clock);

    /// False when the line could not be written; the work it tells of goes on all the same.
    bool write(const journal_entry& entry) const;
    /// The entries' lines in one append, so that a credit of many copies opens the file once.
    bool write_all(const std::vector<journal_entry>& entries) const;
    /// The program folder whose journal this is.
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    const clock& clock_;
};

} // namespace telmaris::taskstore
