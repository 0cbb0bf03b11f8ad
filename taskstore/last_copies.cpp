#include "taskstore/last_copies.h"

#include "platform/file_ops.h"

#include <sstream>

namespace telmaris::taskstore {
namespace {

void read_records(const std::filesystem::path& file, std::vector<journal_record>& records) {
    const platform::text_file read = platform::read_text_file(file);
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

bool is_outcome(journal_event event) {
    return event == journal_event::job_succeeded ||
           event == journal_event::job_succeeded_with_errors ||
           event == journal_event::job_failed || event == journal_event::job_not_started;
}

// yyyy-mm-dd hh:mm:ss as the window writes a moment: dd.mm.yyyy hh:mm.
std::string shown_time(const std::string& time) {
    if (time.size() < 16) {
        return time;
    }
    return time.substr(8, 2) + '.' + time.substr(5, 2) + '.' + time.substr(0, 4) + ' ' +
           time.substr(11, 5);
}

} // namespace

std::vector<journal_record> read_journal(const std::filesystem::path& folder) {
    std::vector<journal_record> records;
    read_records(folder / older_journal_file_name, records);
    read_records(folder / journal_file_name, records);
    return records;
}

std::optional<last_copy> last_copy_of(const std::vector<journal_record>& records,
                                      const std::string& source, int destination) {
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const journal_entry& entry = record->entry;
        if (is_outcome(entry.event) && entry.source == source && entry.destination == destination) {
            return last_copy{record->time, entry.event, entry.detail};
        }
    }
    return std::nullopt;
}

std::string last_copy_text(int destination, const std::optional<last_copy>& copy) {
    std::string text = "Копия " + std::to_string(destination) + ": ";
    if (!copy) {
        return text + "нет копий";
    }
    text += shown_time(copy->time) + " — ";
    switch (copy->outcome) {
    case journal_event::job_succeeded:
        return text + "успешно";
    case journal_event::job_succeeded_with_errors:
        return text + "с предупреждением: не все файлы прочитаны (см. runs.log)";
    case journal_event::job_not_started:
        return text + "не начата: " + copy->detail;
    default:
        return text + "ошибка: " + copy->detail;
    }
}

} // namespace telmaris::taskstore
