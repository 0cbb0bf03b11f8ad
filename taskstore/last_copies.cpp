/*
 * Reads the two journal files into one list of records, oldest first, and answers from it how an
 * item's copies went. The searches walk that list backwards and stop at the first record that
 * fits, so they rely on its order to find the newest. Records are tied to an item by source,
 * destination and copy path, while a wait is tied by the folder named in its detail. Times stay
 * journal text, whose year-first form orders as text, until shown_time turns them round for the
 * window.
 */
#include "taskstore/last_copies.h"

#include "platform/file_ops.h"
#include "taskstore/absolute_paths.h"
#include "taskstore/copy_names.h"
#include "taskstore/destination.h"
#include "taskstore/outcome_entry.h"
#include "taskstore/reason_text.h"
#include "taskstore/russian_count.h"

#include <algorithm>
#include <sstream>

namespace telmaris::taskstore {
namespace {

// Appends to `records`; a file that cannot be read adds nothing, so a journal without its older
// file still gives the current one's lines.
void read_records(const std::filesystem::path& file, std::vector<journal_record>& records) {
    const platform::text_file read = platform::read_utf8_file(file);
    if (read.outcome != platform::read_outcome::ok) {
        return;
    }
    std::istringstream lines(read.text);
    for (std::string line; std::getline(lines, line);) {
        if (std::optional<journal_record> record = parse_journal_line(line)) {
            records.push_back(std::move(*record));
        }
    }
}

// The events that settle a copy job. A wait for a destination is not one, so a search for the last
// outcome passes over it.
bool is_outcome(journal_event event) {
    return event == journal_event::job_succeeded ||
           event == journal_event::job_succeeded_with_errors ||
           event == journal_event::job_failed || event == journal_event::job_not_started ||
           event == journal_event::job_stopped;
}

// yyyy-mm-dd hh:mm:ss as the window writes a moment: dd.mm.yyyy hh:mm.
std::string shown_time(const std::string& time) {
    // A shorter text lacks the hh:mm taken below, and substr throws when it starts past the end.
    // `2027-01-03 16:32:05` gives `03.01.2027 16:32`.
    if (time.size() < 16) {
        return time;
    }
    return time.substr(8, 2) + '.' + time.substr(5, 2) + '.' + time.substr(0, 4) + ' ' +
           time.substr(11, 5);
}

// Whether `path` is where the copy of `item` to destination `d` lands on some day.
bool is_copy_path_of(const task_item& item, int d, std::string_view path,
                     std::string_view archive_token, platform::platform_profile profile) {
    const const_destination dest = destination_of(item, d);
    const std::string folder = jobs::copy_path_in(dest.path, "", profile);
    // starts_with comes before substr, which would throw on a path shorter than the folder. What
    // follows the folder must be this item's own copy name, since another item may copy into the
    // same folder.
    return dest.is_set() && path.starts_with(folder) &&
           jobs::is_copy_name(path.substr(folder.size()),
                              copy_name_form_of(item, d, archive_token, profile));
}

std::string new_data(const std::string& detail) {
    const std::optional<long long> bytes = new_bytes_of(detail);
    return bytes ? ", " + new_data_text(*bytes) : std::string();
}

} // namespace

std::vector<journal_record> read_journal(const std::filesystem::path& folder) {
    std::vector<journal_record> records;
    // The older file goes first: the backward searches take the last record for the newest.
    read_records(folder / older_journal_file_name, records);
    read_records(folder / journal_file_name, records);
    return records;
}

std::optional<last_copy> last_copy_of(const std::vector<journal_record>& records,
                                      const task_item& item, int d, std::string_view archive_token,
                                      platform::platform_profile profile) {
    // Found once from the item's paths as they are now, then used for each line that has no copy
    // path to compare.
    const bool unformed = path_refusal(item, d, profile).has_value();
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const journal_entry& entry = record->entry;
        if (!is_outcome(entry.event) || entry.source != item.source || entry.destination != d) {
            continue;
        }
        const bool its_copy = entry.copy_path.empty() ? unformed
                                                      : is_copy_path_of(item, d, entry.copy_path,
                                                                        archive_token, profile);
        if (its_copy) {
            return last_copy{record->time, entry.event, entry.detail};
        }
    }
    return std::nullopt;
}

std::optional<std::string> newest_kept_copy(const std::vector<journal_record>& records,
                                            const task_item& item, int d,
                                            std::string_view archive_token,
                                            platform::platform_profile profile) {
    // A failed or stopped copy does not end this search: with a copy kept on Monday and a failure
    // on Tuesday, Monday's time is returned.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const journal_entry& entry = record->entry;
        const bool kept = entry.event == journal_event::job_succeeded ||
                          entry.event == journal_event::job_succeeded_with_errors;
        if (kept && entry.source == item.source && entry.destination == d &&
            is_copy_path_of(item, d, entry.copy_path, archive_token, profile)) {
            return record->time;
        }
    }
    return std::nullopt;
}

std::optional<std::string> newest_kept_copy(const std::vector<journal_record>& records,
                                            const task_item& item, std::string_view archive_token,
                                            platform::platform_profile profile) {
    std::optional<std::string> newest;
    for (const int d : {1, 2}) {
        if (!destination_of(item, d).is_set()) {
            continue;
        }
        std::optional<std::string> kept =
            newest_kept_copy(records, item, d, archive_token, profile);
        // The later of the two destinations wins by plain text comparison: `2027-01-03 09:00:00`
        // is less than `2027-01-03 16:32:05`.
        if (kept && (!newest || *newest < *kept)) {
            newest = std::move(kept);
        }
    }
    return newest;
}

std::optional<std::string> waiting_copy_text(const std::vector<journal_record>& records,
                                             const task_item& item, int d) {
    const std::string& folder = destination_of(item, d).path;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const journal_entry& entry = record->entry;
        // A Monitor's waits end with it; the next one tells its own.
        if (entry.event == journal_event::monitor_started ||
            entry.event == journal_event::monitor_ended) {
            return std::nullopt;
        }
        if (entry.source != item.source || entry.destination != d) {
            continue;
        }
        // An outcome after the wait, a failure included, means the wait is over; walking
        // backwards, it is met first.
        if (is_outcome(entry.event)) {
            return std::nullopt;
        }
        // A wait told for another folder, such as one set before the item was edited, does not
        // match, and the search goes on to older lines.
        if (entry.event == journal_event::destination_waiting &&
            entry.detail.find(folder) != std::string::npos) {
            return "Копия " + std::to_string(d) + ": ждёт «" + folder + "» с " +
                   shown_time(record->time);
        }
    }
    return std::nullopt;
}

std::optional<std::string> newest_kept_or_stopped(const std::vector<journal_record>& records,
                                                  const task_item& item,
                                                  std::string_view archive_token,
                                                  platform::platform_profile profile) {
    std::optional<std::string> newest = newest_kept_copy(records, item, archive_token, profile);
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const journal_entry& entry = record->entry;
        // The destination number comes from the journal line, so it is checked to be 1 or 2 before
        // destination_of is asked for it.
        if (entry.event == journal_event::job_stopped && entry.source == item.source &&
            (entry.destination == 1 || entry.destination == 2) &&
            destination_of(item, entry.destination).is_set() &&
            is_copy_path_of(item, entry.destination, entry.copy_path, archive_token, profile)) {
            // The first stopped job met is the newest one, so the search can end here with the
            // later of the two times: kept at 09:00 and stopped at 10:30 gives 10:30.
            return !newest || *newest < record->time ? record->time : newest;
        }
    }
    return newest;
}

std::string new_data_text(long long bytes) {
    // A negative count is raised to 0 before the cast, which would turn -1 into a huge unsigned
    // number.
    return "новых данных: " + data_size_text(static_cast<std::uintmax_t>(std::max(bytes, 0LL)));
}

std::string last_copy_text(int d, const std::optional<last_copy>& copy) {
    std::string text = "Копия " + std::to_string(d) + ": ";
    if (!copy) {
        return text + "нет копий";
    }
    text += shown_time(copy->time) + " — ";
    switch (copy->outcome) {
    case journal_event::job_succeeded:
        return text + "успешно" + new_data(copy->detail);
    case journal_event::job_succeeded_with_errors:
        return text + "с предупреждением: не все файлы прочитаны (см. runs.log)" +
               new_data(copy->detail);
    case journal_event::job_not_started:
        return text + "не начата: " + reason_text(jobs::reason_of_detail(copy->detail));
    case journal_event::job_stopped:
        return text + "остановлена";
    // A failed job comes here, the one outcome without a case of its own.
    default:
        return text + "ошибка: " + reason_text(jobs::reason_of_detail(copy->detail));
    }
}

} // namespace telmaris::taskstore
