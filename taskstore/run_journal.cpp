/*
 * Writes the run journal and reads its lines back. An entry becomes one line of seven
 * tab-separated fields: the time, the event's name, two numbers and three escaped texts.
 * parse_journal_line undoes what journal_line does, and a line that breaks the format gives
 * nothing. run_journal stamps a batch with one time and hands it to platform::append_whole
 * together with lines_carried_forward, which picks the lines of the newest successful copies out
 * of a journal's text.
 */
#include "taskstore/run_journal.h"

#include "platform/append_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace telmaris::taskstore {
namespace {

// These names are what stands in journals already written: after a rename, older lines no longer
// parse and drop out of whatever reads them. The size must equal the number of rows, since a spare
// row would hold an empty name that event_named("") would find.
constexpr std::array<std::pair<journal_event, std::string_view>, 25> event_names{{
    {journal_event::item_started, "item-started"},
    {journal_event::job_succeeded, "job-succeeded"},
    {journal_event::job_succeeded_with_errors, "job-succeeded-with-errors"},
    {journal_event::file_unreadable, "file-unreadable"},
    {journal_event::job_failed, "job-failed"},
    {journal_event::job_not_started, "job-not-started"},
    {journal_event::job_stopped, "job-stopped"},
    {journal_event::copy_recorded, "copy-recorded"},
    {journal_event::copy_deleted, "copy-deleted"},
    {journal_event::copy_thinned, "copy-thinned"},
    {journal_event::destination_skipped, "destination-skipped"},
    {journal_event::item_never_runs, "item-never-runs"},
    {journal_event::task_unreadable, "task-unreadable"},
    {journal_event::ledger_unwritable, "ledger-unwritable"},
    {journal_event::job_file_refused, "job-file-refused"},
    {journal_event::option_line_ignored, "option-line-ignored"},
    {journal_event::copy_restored, "copy-restored"},
    {journal_event::restore_failed, "restore-failed"},
    {journal_event::copy_checked, "copy-checked"},
    {journal_event::destination_waiting, "destination-waiting"},
    {journal_event::copy_overdue, "copy-overdue"},
    {journal_event::links_unsupported, "links-unsupported"},
    {journal_event::report_failed, "report-failed"},
    {journal_event::monitor_started, "monitor-started"},
    {journal_event::monitor_ended, "monitor-ended"},
}};

// The length of the well-formed UTF-8 sequence beginning at `at` (no overlong form, no
// surrogate, nothing past U+10FFFF); 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    // The lead byte sets the length and the range of the second byte, the only one whose range
    // varies. E0 needs A0 or more to rule out overlong forms, ED at most 9F to rule out
    // surrogates, and F4 at most 8F to stay within U+10FFFF. So C3 A9 gives 2, and E0 80 80 gives
    // 0.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    // The check for enough bytes must come before byte(1) is read, or a sequence cut off at the
    // end of the text would be read past its end.
    if (length == 0 || text.size() - at < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xbf) {
            return 0;
        }
    }
    return length;
}

// Five characters hold the backslash, the x, two digits and the closing zero. The cast matters: a
// negative char would print as eight digits and be cut to the wrong two.
void append_hex(std::string& line, char c) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
    line += hex;
}

// Tabs part the fields and a line feed ends the line, so neither may appear raw inside a field.
// The backslash is doubled so that unescaped can tell an escape from a backslash in the text, as
// in a Windows path.
void append_escaped(std::string& line, std::string_view field) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
                append_hex(line, c);
            } else if (static_cast<unsigned char>(c) < 0x80) {
                line += c;
            } else if (const std::size_t length = utf8_sequence_length(field, i); length != 0) {
                // A name in another language stays readable; only bytes of no character are
                // escaped, so that the journal is UTF-8 throughout.
                line.append(field.substr(i, length));
                // One less than the length, since the loop adds the last step itself.
                i += length - 1;
            } else {
                append_hex(line, c);
            }
        }
    }
}

// The reverse of append_escaped. A lone backslash at the end, an unknown letter after one, or a
// bad hex pair makes the whole field unreadable rather than half restored.
std::optional<std::string> unescaped(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size()) {
            return std::nullopt;
        }
        switch (field[i]) {
        case '\\':
            text += '\\';
            break;
        case 't':
            text += '\t';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 'x': {
            unsigned value = 0;
            const char* first = field.data() + i + 1;
            // At the 'x', three characters must remain: itself and two digits. Comparing the end
            // pointer turns down a pair such as "4g", where from_chars stops after one digit.
            if (field.size() - i < 3 ||
                std::from_chars(first, first + 2, value, 16).ptr != first + 2) {
                return std::nullopt;
            }
            text += static_cast<char>(value);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return text;
}

std::string number_field(int number) {
    return number == 0 ? std::string() : std::to_string(number);
}

// Reads what number_field wrote: an empty field is 0, the sign of no item or destination. A
// written "0" is refused, as are negative numbers and trailing characters such as "12a".
std::optional<int> number_of(std::string_view field) {
    if (field.empty()) {
        return 0;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

std::string journal_time(calendar_date day, std::string_view time_text) {
    char text[32];
    // Hours and minutes come from now_hhmm, and the seconds are the last three characters of the
    // clock's text, colon included, such as ":07". A text shorter than three characters gets
    // ":00".
    const std::string hhmm = now_hhmm(time_text);
    const std::string_view seconds =
        time_text.size() >= 3 ? time_text.substr(time_text.size() - 3) : std::string_view(":00");
    // The precision bounds the read of the seconds, as a string_view need not end in a zero byte.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %s%.*s", day.year, day.month, day.day,
                  hhmm.c_str(), static_cast<int>(seconds.size()), seconds.data());
    return text;
}

} // namespace

std::string_view event_name(journal_event event) {
    for (const auto& [known, name] : event_names) {
        if (known == event) {
            return name;
        }
    }
    // An event missing from the table is written as an empty name, and the resulting line does not
    // parse.
    return {};
}

std::optional<journal_event> event_named(std::string_view name) {
    for (const auto& [event, known] : event_names) {
        if (known == name) {
            return event;
        }
    }
    return std::nullopt;
}

std::string journal_line(const journal_entry& entry, calendar_date day,
                         std::string_view time_text) {
    std::string line = journal_time(day, time_text);
    // The order of these fields is the file format: parse_journal_line reads them by position,
    // after the time. A new field would also change the count it demands.
    const std::array<std::string, 6> fields{std::string(event_name(entry.event)),
                                            number_field(entry.item),
                                            number_field(entry.destination),
                                            entry.source,
                                            entry.copy_path,
                                            entry.detail};
    for (const std::string& field : fields) {
        line += '\t';
        append_escaped(line, field);
    }
    line += '\n';
    return line;
}

// Expects the line without its line feed. The time is taken over as text and not checked.
std::optional<journal_record> parse_journal_line(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            break;
        }
        start = tab + 1;
    }
    // Splitting comes before unescaping, so a tab within a text, written as \t, does not count as
    // a separator. A blank line has one field and is turned down here.
    if (fields.size() != 7) {
        return std::nullopt;
    }
    const std::optional<journal_event> event = event_named(fields[1]);
    const std::optional<int> item = number_of(fields[2]);
    const std::optional<int> destination = number_of(fields[3]);
    std::optional<std::string> source = unescaped(fields[4]);
    std::optional<std::string> copy_path = unescaped(fields[5]);
    std::optional<std::string> detail = unescaped(fields[6]);
    if (!event || !item || !destination || !source || !copy_path || !detail) {
        return std::nullopt;
    }
    return journal_record{std::string(fields[0]),
                          {*event, *item, *destination, std::move(*source), std::move(*copy_path),
                           std::move(*detail)}};
}

std::string lines_carried_forward(std::string_view text) {
    // Each kept copy's line by what it is a copy of; a newer one of the same takes its place.
    std::map<std::tuple<std::string, int, std::string>, std::size_t> newest;
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::optional<journal_record> record = parse_journal_line(line);
        if (!record || (record->entry.event != journal_event::job_succeeded &&
                        record->entry.event != journal_event::job_succeeded_with_errors)) {
            continue;
        }
        const std::string& path = record->entry.copy_path;
        // Up to and including the last slash of either kind, so copies side by side in one folder
        // share a key. With no slash, npos + 1 wraps to 0 and the folder is empty.
        std::string folder = path.substr(0, path.find_last_of("/\\") + 1);
        // The value is the index the line is about to take in lines; it holds because push_back
        // follows on each path from here.
        const auto [at, first] = newest.try_emplace(
            {record->entry.source, record->entry.destination, std::move(folder)}, lines.size());
        if (!first) {
            // The older line is blanked, not erased, so the indexes kept in the map stay right.
            // For copies /b/1 and then /b/2 of one source and destination, slot 0 is emptied and
            // the map points to slot 1.
            lines[at->second] = {};
            at->second = lines.size();
        }
        lines.push_back(line);
    }
    // Blanked slots are skipped, and the rest keep the order they had in the journal.
    std::string carried;
    for (const std::string_view line : lines) {
        if (!line.empty()) {
            carried += line;
            carried += '\n';
        }
    }
    return carried;
}

run_journal::run_journal(std::filesystem::path folder, const clock& clock)
    : folder_(std::move(folder)), clock_(clock) {}

bool run_journal::write(const journal_entry& entry) const {
    return write_all({entry});
}

bool run_journal::write_all(const std::vector<journal_entry>& entries) const {
    // Nothing to write counts as success, and the file is not touched.
    if (entries.empty()) {
        return true;
    }
    // The clock is read once before the loop, so the lines of a batch carry the same time.
    const calendar_date day = clock_.today();
    const std::string time_text = clock_.time_text();
    std::string lines;
    for (const journal_entry& entry : entries) {
        lines += journal_line(entry, day, time_text);
    }
    // The batch goes out as one string in one call, and the result is that call's own success or
    // failure.
    return platform::append_whole(folder_ / journal_file_name, lines, journal_limit,
                                  folder_ / older_journal_file_name, lines_carried_forward);
}

} // namespace telmaris::taskstore
