#pragma once

#include "taskstore/record_lines.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// past_copys.ini: every recorded copy, oldest first, three lines each (item index, destination
// number, copy path).
namespace telmaris::taskstore {

struct ledger_record {
    int item = 0;
    int destination = 0; ///< 1 or 2
    std::string path;
    bool operator==(const ledger_record&) const = default;
};

using copy_ledger = std::vector<ledger_record>;

/// The records of the ledger text; nothing when the text is not whole records.
std::optional<copy_ledger> parse_ledger(std::string text);

std::string ledger_text(const copy_ledger& ledger);
/// Adds one record to `writer` as the ledger text holds it.
void write_ledger_record(record_writer& writer, const ledger_record& record);

/// The ledger in `folder`: empty when there is none; nothing when it cannot be read or is
/// damaged, so that nobody writes over it.
std::optional<copy_ledger> read_ledger(const std::filesystem::path& folder);

/// Writes the whole ledger to new_past_copys.ini and renames it over past_copys.ini, so that one
/// whole ledger is always on the disk. False when the old ledger stayed.
bool write_ledger(const std::filesystem::path& folder, const copy_ledger& ledger);
/// The same for a ledger already made into its text by ledger_text.
bool write_ledger_text(const std::filesystem::path& folder, std::string_view text);

} // namespace telmaris::taskstore
