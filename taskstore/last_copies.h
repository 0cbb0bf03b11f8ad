#pragma once

#include "platform/profile.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_item.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

/// The last job outcome (succeeded, failed or not started) of destination `d` of `item`, found by
/// what the item is rather than its number, which changes when items are deleted: its source, and a
/// copy path in that destination's folder with the item's copy name (made on any day,
/// `archive_token` naming its archives as build_copy_commands does). A line without a copy path is
/// the item's only when its paths are refused as not absolute.
std::optional<last_copy> last_copy_of(const std::vector<journal_record>& records,
                                      const task_item& item, int d, std::string_view archive_token,
                                      platform::platform_profile profile);

/// The time (yyyy-mm-dd hh:mm:ss) of the newest copy of destination `d` of `item` that was kept,
/// with or without unreadable files, its lines found as last_copy_of finds them; nothing when the
/// journal tells of none.
std::optional<std::string> newest_kept_copy(const std::vector<journal_record>& records,
                                            const task_item& item, int d,
                                            std::string_view archive_token,
                                            platform::platform_profile profile);

/// The newest of newest_kept_copy over the set destinations of `item`.
std::optional<std::string> newest_kept_copy(const std::vector<journal_record>& records,
                                            const task_item& item, std::string_view archive_token,
                                            platform::platform_profile profile);

/// "Копия 2: ждёт «E:\Backup» с 03.01.2027 16:32": Monitor waits for destination `d` of `item`
/// to appear or answer, as its last destination-waiting line tells with no outcome of that
/// destination, nor a Monitor's start or end, after it; nothing when no wait is told.
std::optional<std::string> waiting_copy_text(const std::vector<journal_record>& records,
                                             const task_item& item, int d);

/// The time of the newest copy job of `item` that either kept its copy or was stopped on request,
/// over its set destinations: what answered a due minute, a copy the user stopped being no missed
/// one. Nothing when the journal tells of neither.
std::optional<std::string> newest_kept_or_stopped(const std::vector<journal_record>& records,
                                                  const task_item& item,
                                                  std::string_view archive_token,
                                                  platform::platform_profile profile);

/// "новых данных: 412,0 кБ", "новых данных: 48 байт": what a linked copy added.
std::string new_data_text(long long bytes);

/// The status line's words for one destination: "Копия 1: 22.12.2026 09:00 — успешно", "Копия 2:
/// нет копий"; a linked copy's success adds what it copied (new_data_text).
std::string last_copy_text(int d, const std::optional<last_copy>& copy);

} // namespace telmaris::taskstore
