/*
 * Turns a program path into the value of an Exec key and gets it back from an entry file's text.
 * Two layers of escaping lie over each other: the Exec key's own quoting is put on first and the
 * string escapes last, so reading undoes the string escapes first (desktop_entry_value) and the
 * quoting second (desktop_exec_program). For example, the program `/opt/a b$` becomes `"/opt/a
 * b\$"` and is stored as `"/opt/a b\\$"`.
 */
#include "platform/desktop_entry.h"

#include <algorithm>

namespace telmaris::platform {
namespace {

constexpr std::string_view exec_reserved = " \t\n\"'\\><~|&;$*?#()`";
// Inside an Exec argument's quotes these alone are escaped.
constexpr std::string_view quote_escaped = "\"`$\\";

// One pass from left to right, each escape consumed as a pair, so that `\\n` gives a backslash and
// an n, not a line end. A lone backslash at the very end stays as it is.
std::string unescape_string(std::string_view value) {
    std::string text;
    for (std::size_t k = 0; k < value.size(); ++k) {
        if (value[k] != '\\' || k + 1 == value.size()) {
            text += value[k];
            continue;
        }
        switch (value[k + 1]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            // Not a string escape: the Exec key's quoting may still give it a meaning.
            text += value.substr(k, 2);
            break;
        }
        ++k;
    }
    return text;
}

// `100%%` becomes `100%`; a single `%`, as in the field code `%f`, is kept.
std::string undo_percent(std::string_view word) {
    std::string text;
    for (std::size_t k = 0; k < word.size(); ++k) {
        text += word[k];
        if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') {
            ++k;
        }
    }
    return text;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string desktop_string_value(std::string_view text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
            break;
        }
    }
    // Checked after the loop, which turns nothing into a space: one at the front here was at the
    // front of the text. Spaces further on need no escape.
    if (value.starts_with(' ')) {
        value.replace(0, 1, "\\s");
    }
    return value;
}

std::string desktop_exec_value(std::string_view program) {
    std::string word;
    for (const char c : program) {
        word += c;
        if (c == '%') {
            word += '%';
        }
    }
    // Tested with the percent signs already doubled; they do not call for quotes themselves.
    if (word.find_first_of(exec_reserved) != std::string::npos) {
        std::string quoted = "\"";
        for (const char c : word) {
            if (quote_escaped.find(c) != std::string_view::npos) {
                quoted += '\\';
            }
            quoted += c;
        }
        word = quoted + '"';
    }
    return desktop_string_value(word);
}

std::optional<std::string> desktop_exec_program(std::string_view exec_value) {
    const std::size_t start = exec_value.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view rest = exec_value.substr(start);
    // An unquoted word ends at the first blank; with none, find_first_of gives npos and substr
    // takes the whole rest.
    if (rest.front() != '"') {
        return undo_percent(rest.substr(0, rest.find_first_of(" \t")));
    }
    std::string word;
    for (std::size_t k = 1; k < rest.size(); ++k) {
        const char c = rest[k];
        if (c == '"') {
            return undo_percent(word);
        }
        // Steps over the backslash so that the character after it is taken literally; an escaped
        // quote would otherwise end the word. Before any other character the backslash itself is
        // kept.
        if (c == '\\' && k + 1 < rest.size() &&
            quote_escaped.find(rest[k + 1]) != std::string_view::npos) {
            ++k;
        }
        word += rest[k];
    }
    return std::nullopt;
}

std::optional<std::string> desktop_entry_value(std::string_view entry, std::string_view key) {
    bool in_entry_group = false;
    while (!entry.empty()) {
        const std::size_t end = entry.find('\n');
        std::string_view line = entry.substr(0, end);
        entry = end == std::string_view::npos ? std::string_view() : entry.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.starts_with('[')) {
            // Each group header decides anew, so keys of later groups, such as an action's own
            // Exec, are passed over.
            in_entry_group = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!in_entry_group || line.starts_with('#') || equals == std::string_view::npos) {
            continue;
        }
        // The whole key must match: `Name[de]` is not found when `Name` is asked for. The first
        // match wins.
        if (trimmed(line.substr(0, equals)) == key) {
            const std::string_view value = line.substr(equals + 1);
            // For a value that is empty or all blanks the search gives npos, and substr would
            // throw; the minimum turns that into an empty value.
            return unescape_string(
                value.substr(std::min(value.find_first_not_of(" \t"), value.size())));
        }
    }
    return std::nullopt;
}

} // namespace telmaris::platform
