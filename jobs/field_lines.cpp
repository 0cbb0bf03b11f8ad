/*
 * Writes and reads small text files made of a kind line followed by key=value lines. field_writer
 * escapes each value byte that is not plain printable ASCII as \x and two hex digits, so a value
 * cannot break its line; read_fields undoes this and gives nothing at all if a single line is
 * malformed.
 */
#include "jobs/field_lines.h"

#include <algorithm>
#include <array>

namespace telmaris::jobs {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// A table, not three comparisons: a value can be a whole ledger, read byte by byte.
constexpr std::array<bool, 256> plain_bytes = [] {
    // Starts all false, so control characters, the line end, 0x7f and every byte from 0x80 up are
    // escaped, and the backslash too, since it begins an escape.
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x7f; ++byte) {
        plain[byte] = byte != '\\';
    }
    return plain;
}();

bool plain(unsigned char byte) {
    return plain_bytes[byte];
}

// Lower case only, as hex_digits writes them; "\x0A" is refused.
std::optional<int> hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return std::nullopt;
}

std::optional<std::string> unescaped(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            text += value[i];
            continue;
        }
        // An escape takes four characters; checking the length first keeps the reads at i + 1 to i
        // + 3 inside the value.
        if (value.size() - i < 4 || value[i + 1] != 'x') {
            return std::nullopt;
        }
        const auto high = hex_value(value[i + 2]);
        const auto low = hex_value(value[i + 3]);
        if (!high || !low) {
            return std::nullopt;
        }
        text += static_cast<char>(*high * 16 + *low);
        i += 3;
    }
    return text;
}

} // namespace

field_writer::field_writer(std::string_view kind) : text_(kind) {
    text_ += '\n';
}

// Only the value is escaped: a key holding '=' or a line end would read back differently.
void field_writer::add(std::string_view key, std::string_view value) {
    text_ += key;
    text_ += '=';
    // Sized first and written in place: a value can be a whole ledger.
    const auto escapes = static_cast<std::size_t>(std::count_if(
        value.begin(), value.end(), [](char c) { return !plain(static_cast<unsigned char>(c)); }));
    const std::size_t start = text_.size();
    // An escaped byte grows from one character to four, hence three more for each: the two bytes
    // c3 a9 need 2 + 3 * 2 = 8.
    text_.resize(start + value.size() + 3 * escapes);
    char* out = text_.data() + start;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (plain(byte)) {
            *out++ = c;
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex_digits[byte >> 4];
            *out++ = hex_digits[byte & 0xf];
        }
    }
    text_ += '\n';
}

void field_writer::add(std::string_view key, long long value) {
    add(key, std::to_string(value));
}

bool is_of_kind(std::string_view text, std::string_view kind) {
    // The line end is part of the test, so a kind ending in 1 does not match a text whose kind
    // ends in 10.
    return text.starts_with(kind) && text.substr(kind.size()).starts_with('\n');
}

std::optional<std::vector<field>> read_fields(std::string_view text, std::string_view kind) {
    std::vector<field> fields;
    bool first = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // A file cut short by a crash ends without its last line end: it is not whole.
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != kind) {
                return std::nullopt;
            }
            first = false;
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        std::optional<std::string> value = unescaped(line.substr(equals + 1));
        if (!value) {
            return std::nullopt;
        }
        fields.emplace_back(std::string(line.substr(0, equals)), std::move(*value));
    }
    // An empty text has no kind line and is refused, while a kind line alone gives an empty list.
    if (first) {
        return std::nullopt;
    }
    return fields;
}

} // namespace telmaris::jobs
