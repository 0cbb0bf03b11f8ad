/*
 * Turns the list of recorded copies into text and back, and replaces the file on disk through two
 * renames. Reading keeps a missing file, which is an empty ledger, apart from one that failed to
 * read or parse, which is nothing. The order of fields in write_ledger_record has to match the
 * order parse_ledger reads them in.
 */
#include "taskstore/copy_ledger.h"

#include "platform/file_ops.h"
#include "taskstore/record_lines.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"

namespace telmaris::taskstore {

std::optional<copy_ledger> parse_ledger(std::string text) {
    record_reader reader(std::move(text), ledger_file_name);
    copy_ledger ledger;
    try {
        // The end is tested only between records. Text that runs out inside one is left to the
        // reader's task_file_error, which drops the records already read as well.
        while (!reader.at_end()) {
            ledger_record record;
            record.item = reader.number();
            record.destination = reader.number();
            record.path = reader.text();
            ledger.push_back(std::move(record));
        }
    } catch (const task_file_error&) {
        return std::nullopt;
    }
    return ledger;
}

std::string ledger_text(const copy_ledger& ledger) {
    record_writer writer;
    for (const ledger_record& record : ledger) {
        write_ledger_record(writer, record);
    }
    return std::move(writer).content();
}

void write_ledger_record(record_writer& writer, const ledger_record& record) {
    // Both numbers are narrowed to 16 bits, so they have to fit that range to come back unchanged.
    writer.number(static_cast<std::int16_t>(record.item));
    writer.number(static_cast<std::int16_t>(record.destination));
    writer.text(record.path);
}

std::optional<copy_ledger> read_ledger(const std::filesystem::path& folder) {
    platform::text_file file = platform::read_text_file(folder / ledger_file_name);
    switch (file.outcome) {
    case platform::read_outcome::ok:
        return parse_ledger(std::move(file.text));
    case platform::read_outcome::not_found:
        return copy_ledger{};
    case platform::read_outcome::failed:
        break;
    }
    return std::nullopt;
}

bool write_ledger(const std::filesystem::path& folder, const copy_ledger& ledger) {
    return write_ledger_text(folder, ledger_text(ledger));
}

bool write_ledger_text(const std::filesystem::path& folder, std::string_view text) {
    const std::filesystem::path fresh = folder / new_ledger_file_name;
    const std::optional<std::filesystem::path> temporary = platform::write_beside(fresh, text);
    // The old ledger is untouched until the new one is whole under its own name. The folder flush
    // is deferred because the one after the second rename covers both.
    if (!temporary ||
        !platform::move_into_place(*temporary, fresh, platform::folder_flush::deferred)) {
        return false;
    }
    std::error_code error;
    // With an error code a failed rename does not throw, so the flush is still reached and covers
    // the first rename.
    std::filesystem::rename(fresh, folder / ledger_file_name, error);
    // Both renames reach the disk before the caller deletes what the old ledger named.
    platform::flush_folder(folder);
    return !error;
}

} // namespace telmaris::taskstore
