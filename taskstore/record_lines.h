#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// One value per line: texts in double quotes (never escaped), numbers in decimal, separator
// lines between item blocks. Lines end in CR LF when written; CR LF or LF are read.
namespace telmaris::taskstore {

class record_writer {
public:
    void text(std::string_view value);
    void number(std::int16_t value);
    /// The separator line before item `index`: "---------N---------" in quotes.
    void separator(int index);

    const std::string& content() const& { return content_; }
    std::string content() && { return std::move(content_); }

private:
    std::string content_;
};

/// Reads values line by line; every failure throws an error of task_file_error.h naming the file
/// and line.
class record_reader {
public:
    record_reader(std::string content, std::string file_name);

    /// The line without its first and last character; a line shorter than two fails.
    std::string text();
    /// The line's leading number rounded half to even; outside 16 bits fails.
    std::int16_t number();
    /// Reads a separator line and ignores what it holds.
    void separator();
    /// The next whole line, as it stands.
    std::string_view line();

    bool at_end() const { return position_ >= content_.size(); }
    /// Line number (from 1) of the line read last.
    std::size_t line_number() const { return line_number_; }
    const std::string& file_name() const { return file_name_; }

private:
    [[noreturn]] void fail_malformed(std::string_view why) const;

    std::string content_;
    std::string file_name_;
    std::size_t position_ = 0;
    std::size_t line_number_ = 0;
};

/// The leading number of `line` as a number line reads it, or nothing when it is outside 16 bits.
std::optional<std::int16_t> parse_number_line(std::string_view line);

} // namespace telmaris::taskstore
