#pragma once

#include "taskstore/run_journal.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace telmaris::taskstore {

/// The journal's records, oldest first: runs.1.log, then runs.log. Lines that are not the
/// journal's are passed over; a journal that cannot be read gives none.
std::vector<journal_record> read_journal(const std::filesystem::path& folder);

/// How the last copy job of one destination of an item ended, as the journal tells it.
struct last_copy {
    std::string time; ///< yyyy-mm-dd hh:mm:ss
    journal_event outcome = journal_event::job_succeeded;
    std::string detail;
};

/// The last job outcome (succeeded, failed or not started) of destination `destination` of the
/// item with `source`, found by source, since an item's number changes when items are deleted.
std::optional<last_copy> last_copy_of(const std::vector<journal_record>& records,
                                      const std::string& source, int destination);

/// The status line's words for one destination: "Копия 1: 22.12.2026 09:00 — успешно", "Копия 2:
/// нет копий".
std::string last_copy_text(int destination, const std::optional<last_copy>& copy);

} // namespace telmaris::taskstore
