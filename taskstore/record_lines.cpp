/*
 * Writes and reads a text format with one value per line and no keys, so the reader must ask for
 * values in the same order and of the same kinds as they were written. The writer gathers
 * everything in a string. The reader walks its own copy of the content: its text, number and
 * separator calls each consume one line through the same function, which also counts lines for
 * error messages. Numbers are read leniently, but are refused outside 16 bits.
 */
#include "taskstore/record_lines.h"

#include "taskstore/task_file_error.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace telmaris::taskstore {
namespace {

constexpr std::string_view line_end = "\r\n";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skip_digits(std::string_view s, std::size_t at) {
    while (at < s.size() && is_digit(s[at])) {
        ++at;
    }
    return at;
}

// The span of the leading number: sign, digits, a decimal part, an exponent.
std::string_view leading_number(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
        ++start;
    }
    std::size_t at = start;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
        ++at;
    }
    const std::size_t int_end = skip_digits(line, at);
    std::size_t end = int_end;
    // Digits on either side of the point are enough: "5." and ".5" are numbers, while "." or a
    // lone sign is not.
    bool has_digits = int_end > at;
    if (end < line.size() && line[end] == '.') {
        const std::size_t frac_end = skip_digits(line, end + 1);
        has_digits = has_digits || frac_end > end + 1;
        end = frac_end;
    }
    if (!has_digits) {
        return {};
    }
    if (end < line.size() && (line[end] == 'e' || line[end] == 'E')) {
        std::size_t exp = end + 1;
        if (exp < line.size() && (line[exp] == '+' || line[exp] == '-')) {
            ++exp;
        }
        const std::size_t exp_end = skip_digits(line, exp);
        // An exponent counts only if digits follow it; "12e" and "12e+" are read as 12.
        if (exp_end > exp) {
            end = exp_end;
        }
    }
    return line.substr(start, end - start);
}

} // namespace

void record_writer::text(std::string_view value) {
    content_ += '"';
    content_ += value;
    content_ += '"';
    content_ += line_end;
}

void record_writer::number(std::int16_t value) {
    // The longest value, -32768, takes six characters, so the conversion always fits and its error
    // code need not be checked.
    char digits[8];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), value);
    content_.append(digits, written.ptr);
    content_ += line_end;
}

void record_writer::separator(int index) {
    text("---------" + std::to_string(index) + "---------");
}

std::optional<std::int16_t> parse_number_line(std::string_view line) {
    std::string_view number = leading_number(line);
    if (number.empty()) {
        // A line that starts with no number, an empty one included, reads as 0 and is no failure.
        return 0;
    }
    if (number.front() == '+') {
        number.remove_prefix(1); // from_chars takes no plus sign
    }
    double parsed = 0;
    const auto [rest, error] =
        std::from_chars(number.data(), number.data() + number.size(), parsed);
    // from_chars reports the same range error for huge and tiny values, so the exponent's sign
    // tells them apart: 1e-400 becomes 0, 1e400 is refused.
    const std::size_t exponent = number.find_first_of("eE");
    const bool negative_exponent = exponent != std::string_view::npos &&
                                   exponent + 1 < number.size() && number[exponent + 1] == '-';
    if (error == std::errc::result_out_of_range && negative_exponent) {
        return 0; // too small to tell from 0, as 1e-400 is
    }
    if (error != std::errc{}) {
        return std::nullopt;
    }
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const double rounded = std::nearbyint(parsed);
    // The range is checked after rounding: 32767.4 passes as 32767, 32767.5 rounds to 32768 and is
    // refused, and -32768.5 rounds to the even -32768 and passes.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

record_reader::record_reader(std::string content, std::string file_name)
    : content_(std::move(content)), file_name_(std::move(file_name)) {}

// The result points into content_, so it must not outlive the reader.
std::string_view record_reader::line() {
    if (at_end()) {
        throw ended_early(file_name_ + " ended before line " + std::to_string(line_number_ + 1));
    }
    const std::string_view rest = std::string_view(content_).substr(position_);
    const std::size_t newline = rest.find('\n');
    std::string_view result = rest.substr(0, newline);
    // A last line without a newline is still returned. After a final newline the position equals
    // the size, so no extra empty line follows.
    position_ = newline == std::string_view::npos ? content_.size() : position_ + newline + 1;
    ++line_number_;
    if (!result.empty() && result.back() == '\r') {
        result.remove_suffix(1);
    }
    return result;
}

std::string record_reader::text() {
    const std::string_view value = line();
    if (value.size() < 2) {
        fail_malformed("a text line needs its two quotes");
    }
    // A path cut short at a NUL byte would name another file than the one written.
    if (value.find('\0') != std::string_view::npos) {
        fail_malformed("a text holds a NUL byte");
    }
    // The outer characters are dropped without checking that they are quotes. Quotes inside stay,
    // which is why unescaped text such as "a"b" comes back as a"b.
    return std::string(value.substr(1, value.size() - 2));
}

std::int16_t record_reader::number() {
    const std::optional<std::int16_t> value = parse_number_line(line());
    if (!value) {
        fail_malformed("the number is outside -32768 to 32767");
    }
    return *value;
}

void record_reader::separator() {
    line();
}

void record_reader::fail_malformed(std::string_view why) const {
    throw malformed_line(file_name_ + ", line " + std::to_string(line_number_) + ": " +
                         std::string(why));
}

} // namespace telmaris::taskstore
