#pragma once

#include "taskstore/run_journal.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// options.ini in the program folder: settings the task files have no place for, one `key=value`
// per line. Config writes it, both programs read it; lines it does not know are kept as they are.
namespace telmaris::taskstore {

inline constexpr const char* options_file_name = "options.ini";
/// The address runs are reported to; its path is a secret, so a file holding it is its owner's
/// alone.
inline constexpr const char* report_url_key = "report_url";

/// A line that is not `key=value`, by its number (from 1) and its text; it is ignored.
struct damaged_option_line {
    int number = 0;
    std::string text;
    bool operator==(const damaged_option_line&) const = default;
};

class options {
public:
    /// Reads `key=value` lines; a key is trimmed, a value kept as it stands after the '='.
    static options parse(std::string_view text);

    /// The lines as read, changed values in their places, new keys at the end, each ended by
    /// `line_end`.
    std::string text(std::string_view line_end = "\n") const;

    /// The value of the last line of `key`.
    std::optional<std::string> value(std::string_view key) const;
    /// The values of every line of `key`, in their order.
    std::vector<std::string> values(std::string_view key) const;
    /// A `0`/`1` value; `fallback` when the key is missing or holds anything else.
    bool flag(std::string_view key, bool fallback) const;

    /// The one line of `key` set to `value`, in the place of its first line.
    void set(std::string_view key, std::string value);
    /// The lines of `key` replaced by one line per value, in the place of its first line.
    void set_all(std::string_view key, const std::vector<std::string>& values);

    const std::vector<damaged_option_line>& damaged() const { return damaged_; }

private:
    struct line {
        std::string key; ///< empty for a damaged or blank line, kept as `text`
        std::string value;
        std::string text;
    };
    std::vector<line> lines_;
    std::vector<damaged_option_line> damaged_;
};

/// One option-line-ignored entry per damaged line, for the program that reads the file to journal.
std::vector<journal_entry> damaged_line_entries(const options& options);

/// What reading options.ini found: a missing file reads as no options.
struct options_read {
    options found;
    bool unreadable = false; ///< the file is there but could not be read: defaults apply
};

options_read read_options(const std::filesystem::path& program_folder);
/// Written whole or not at all; readable by its owner alone while it holds a report address.
bool write_options(const std::filesystem::path& program_folder, const options& options);

} // namespace telmaris::taskstore
