/*
 * Reads the three task files into a table and writes them back from it, in a fixed order of lines
 * that the readers and the text builders share, so a field added to one belongs at the same place
 * in the other. Loading starts with task.ini, because its count decides how many items are read
 * from the other two. Runner and editor go through the same readers and differ only by the loader
 * value. Saving a table with items makes whole texts first and passes them to write_files, which
 * puts each in place by way of a temporary file.
 */
#include "taskstore/task_files.h"

#include "platform/file_ops.h"
#include "taskstore/calendar_date.h"
#include "taskstore/record_lines.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"

#include <algorithm>

namespace telmaris::taskstore {
namespace {

// Who is loading: this decides whether a count of 0 ends the load and how run dates and times are
// taken.
enum class loader { runner, editor };

// A missing file gets its own error kind, so that callers can tell it from one that exists but
// cannot be read.
record_reader open_reader(const std::filesystem::path& folder, const char* name) {
    const std::filesystem::path path = folder / name;
    platform::text_file file = platform::read_text_file(path);
    switch (file.outcome) {
    case platform::read_outcome::ok:
        return record_reader(std::move(file.text), name);
    case platform::read_outcome::not_found:
        throw file_not_found(std::string(name) + " does not exist");
    case platform::read_outcome::failed:
        break;
    }
    throw task_file_error(std::string(name) + " cannot be read");
}

// Positions 2-3, 5-6 and 8-11 of the raw line are day, month and year of dd.mm.yyyy in quotes.
std::string runner_run_date(std::string_view line, const record_reader& reader) {
    // Reads count digits from a position counted from 0; -1 marks a line too short or a character
    // that is no digit, as no number read here can be negative. For 09.05.2024 in its quotes the
    // three calls give 9, 5 and 2024.
    const auto digits = [&](std::size_t from, std::size_t count) {
        if (line.size() < from + count) {
            return -1;
        }
        int value = 0;
        for (const char c : line.substr(from, count)) {
            if (c < '0' || c > '9') {
                return -1;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int day = digits(1, 2);
    const int month = digits(4, 2);
    const int year = digits(7, 4);
    // A part that failed must not reach make_date as -1; it ends in the same error as a date that
    // make_date refuses.
    const std::optional<calendar_date> date =
        day < 0 || month < 0 || year < 0 ? std::nullopt : make_date(year, month, day);
    if (!date) {
        throw malformed_line(reader.file_name() + ", line " + std::to_string(reader.line_number()) +
                             ": not a date dd.mm.yyyy");
    }
    return date_text(*date);
}

int read_count(record_reader& reader) {
    const std::int16_t count = reader.number();
    if (count < 0) {
        throw malformed_line(reader.file_name() + ": the item count " + std::to_string(count) +
                             " is below 0");
    }
    return count;
}

void read_items_file(const std::filesystem::path& folder, task_table& table, loader kind,
                     const std::function<void(const std::string&)>& on_source) {
    record_reader reader = open_reader(folder, task_file_name);
    const int count = read_count(reader);
    // Capped so that later loops stay within the slots, while the loop below runs to the full
    // count: with 35 in the file, items 1 to 30 are read and j = 31 throws.
    table.kolvo = static_cast<std::int16_t>(std::min(count, max_items));
    if (kind == loader::editor && count == 0) {
        return;
    }
    int sources_read = 0;
    try {
        for (int j = 1; j <= count; ++j) {
            if (j > max_items) {
                throw too_many_items(std::string(task_file_name) + " counts " +
                                     std::to_string(count) + " items; there is room for 30");
            }
            task_item& item = table.item(j);
            reader.separator();
            item.source = reader.text();
            // Counted once the source is in, so an item whose later fields fail still counts. If
            // the kind of item 3 cannot be read, kolvo ends as 3; if its source cannot, as 2.
            ++sources_read;
            if (on_source) {
                on_source(item.source);
            }
            item.kind = reader.number();
            item.dest1 = reader.text();
            item.add_date1 = reader.number();
            item.dest2 = reader.text();
            item.add_date2 = reader.number();
        }
    } catch (const task_file_error&) {
        // The items in use are those the file gave, so that the table and the editor's list
        // never disagree on how many there are.
        table.kolvo = static_cast<std::int16_t>(sources_read);
        throw;
    }
}

void read_settings_file(const std::filesystem::path& folder, task_table& table, loader kind) {
    record_reader reader = open_reader(folder, settings_file_name);
    table.invisible = reader.number();
    table.mode = reader.number();
    // Depends on the mode read just above. A runner in another mode passes over the date and time,
    // so a malformed date cannot stop a load that has no use for it.
    const bool parse_schedule = kind == loader::runner && table.mode == 2;
    for (int j = 1; j <= table.kolvo; ++j) {
        task_item& item = table.item(j);
        reader.separator();
        item.frequency = reader.number();
        if (kind == loader::editor) {
            item.run_date = reader.text();
            item.run_time = reader.text();
        } else if (parse_schedule) {
            // Taken raw with its quotes, since runner_run_date counts positions from the opening
            // one. It is converted before the next read because its error names the reader's
            // current line.
            const std::string_view date_line = reader.line();
            item.run_date = runner_run_date(date_line, reader);
            item.run_time = reader.text();
        } else {
            // Both lines must still be consumed, or keep_all1 would be read from the date.
            reader.line();
            reader.line();
        }
        item.keep_all1 = reader.number();
        item.keep_all2 = reader.number();
        item.keep1 = reader.number();
        item.keep2 = reader.number();
        item.made1 = reader.number();
        item.made2 = reader.number();
    }
}

// The file begins directly with item records and carries no count, so kolvo must already be set
// from task.ini.
void read_arc_file(const std::filesystem::path& folder, task_table& table) {
    record_reader reader = open_reader(folder, arc_file_name);
    for (int j = 1; j <= table.kolvo; ++j) {
        task_item& item = table.item(j);
        reader.separator();
        item.arc_cmd1 = reader.text();
        item.arc_on1 = reader.number();
        item.arc_cmd2 = reader.text();
        item.arc_on2 = reader.number();
    }
}

void load(const std::filesystem::path& folder, task_table& table, loader kind,
          const std::function<void(const std::string&)>& on_source) {
    read_items_file(folder, table, kind, on_source);
    // With no items the editor needs neither of the other files. The runner goes on, since
    // settings.ini gives invisible and mode ahead of its item records.
    if (kind == loader::editor && table.kolvo == 0) {
        return;
    }
    read_settings_file(folder, table, kind);
    read_arc_file(folder, table);
}

struct file_text {
    const char* name;
    std::string text;
};

// Every file is written beside its place first; only when all of them were written are they
// moved into place, so that a failure leaves the old set whole and in step.
write_report write_files(const std::filesystem::path& folder, const std::vector<file_text>& files,
                         platform::folder_flush flush) {
    write_report report;
    std::vector<std::filesystem::path> written;
    for (const file_text& file : files) {
        std::error_code error;
        // The entry itself is examined, not what it leads to, so a symbolic link is refused even
        // when its target is a regular file. A query that fails yields neither accepted type, and
        // the file is reported as well.
        const auto kind = std::filesystem::symlink_status(folder / file.name, error).type();
        // Something other than a file in a file's place could never be replaced.
        const bool replaceable = kind == std::filesystem::file_type::not_found ||
                                 kind == std::filesystem::file_type::regular;
        if (std::optional<std::filesystem::path> temporary =
                replaceable ? platform::write_beside(folder / file.name, file.text)
                            : std::nullopt) {
            written.push_back(std::move(*temporary));
        } else {
            report.failed_files.emplace_back(file.name);
        }
    }
    // Nothing has been moved yet, so removing the temporaries is all that giving up takes. Past
    // this point written has one path for each file in the same order, which the shared index k
    // below relies on.
    if (!report.ok()) {
        for (const std::filesystem::path& temporary : written) {
            platform::delete_file(temporary);
        }
        return report;
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!platform::move_into_place(written[k], folder / files[k].name,
                                       platform::folder_flush::deferred)) {
            report.failed_files.emplace_back(files[k].name);
        }
    }
    // One flush after the last move serves them all, which is why each move defers its own. A
    // caller that passes deferred takes on flushing the folder later.
    if (flush == platform::folder_flush::at_once) {
        platform::flush_folder(folder);
    }
    return report;
}

} // namespace

void load_task(const std::filesystem::path& folder, task_table& table) {
    load(folder, table, loader::runner, {});
}

void load_task_for_editor(const std::filesystem::path& folder, task_table& table,
                          const std::function<void(const std::string&)>& on_source) {
    load(folder, table, loader::editor, on_source);
}

std::string task_file_text(const task_table& table) {
    record_writer writer;
    // The clamped count is written instead of kolvo, so that the first line agrees with the items
    // that follow even when kolvo is out of range: 40 gives 30.
    writer.number(static_cast<std::int16_t>(table.item_count()));
    for (int j = 1; j <= table.item_count(); ++j) {
        const task_item& item = table.item(j);
        writer.separator(j);
        writer.text(item.source);
        writer.number(item.kind);
        writer.text(item.dest1);
        writer.number(item.add_date1);
        writer.text(item.dest2);
        writer.number(item.add_date2);
    }
    return std::move(writer).content();
}

std::string settings_file_text(const task_table& table) {
    record_writer writer;
    writer.number(table.invisible);
    writer.number(table.mode);
    for (int j = 1; j <= table.item_count(); ++j) {
        const task_item& item = table.item(j);
        writer.separator(j);
        writer.number(item.frequency);
        writer.text(item.run_date);
        writer.text(item.run_time);
        writer.number(item.keep_all1);
        writer.number(item.keep_all2);
        writer.number(item.keep1);
        writer.number(item.keep2);
        writer.number(item.made1);
        writer.number(item.made2);
    }
    return std::move(writer).content();
}

std::string arc_file_text(const task_table& table) {
    record_writer writer;
    for (int j = 1; j <= table.item_count(); ++j) {
        const task_item& item = table.item(j);
        writer.separator(j);
        writer.text(item.arc_cmd1);
        writer.number(item.arc_on1);
        writer.text(item.arc_cmd2);
        writer.number(item.arc_on2);
    }
    return std::move(writer).content();
}

write_report save_task_files(const std::filesystem::path& folder, const task_table& table) {
    write_report report;
    if (table.item_count() == 0) {
        for (const char* name : {task_file_name, settings_file_name, arc_file_name}) {
            std::error_code error;
            // Removing a file that is already gone sets no error, so saving an empty task twice
            // succeeds both times.
            std::filesystem::remove(folder / name, error);
            if (error) {
                report.failed_files.emplace_back(name);
            }
        }
        return report;
    }
    return write_files(folder,
                       {{task_file_name, task_file_text(table)},
                        {arc_file_name, arc_file_text(table)},
                        {settings_file_name, settings_file_text(table)}},
                       platform::folder_flush::at_once);
}

write_report write_settings(const std::filesystem::path& folder, const task_table& table,
                            platform::folder_flush flush) {
    // The text replaces the whole file, so the table must hold every item and not just the one
    // that changed.
    return write_settings_text(folder, settings_file_text(table), flush);
}

write_report write_settings_text(const std::filesystem::path& folder, const std::string& text,
                                 platform::folder_flush flush) {
    // A list of one still gets the temporary file and the check of what stands in its place.
    return write_files(folder, {{settings_file_name, text}}, flush);
}

} // namespace telmaris::taskstore
