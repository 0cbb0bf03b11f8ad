/*
 * Sorts the lines of cp's error output into kinds of trouble and counts them, and separately
 * decodes the shell-quoted names in such lines. For counting, the text is cut at newlines and each
 * line is matched against a table of fixed wordings, without its name being decoded. For names, a
 * line is walked from the left and each quoted run is handed to the unquoting function, which in
 * turn decodes the backslash escapes. The two paths share no state, and both work on views into
 * the caller's text.
 */
#include "runner/cp_errors.h"

#include <array>

namespace telmaris::runner {
namespace {

// For `vanished`, `after` must end the line; for the other kinds it parts the name from the
// system's reason.
struct message_form {
    std::string_view before; ///< the words before the name
    std::string_view after;  ///< the words after it
    unread_kind kind;        ///< when the system's reason does not say it was gone
};

// coreutils' messages about a source entry it could not read, each followed by the system's
// reason but the last; "cannot stat" is how a file that vanished after its folder was listed is
// told.
constexpr std::array<message_form, 6> source_read_forms{{
    {"cp: cannot open ", " for reading: ", unread_kind::unopenable},
    {"cp: cannot access ", ": ", unread_kind::unopenable},
    {"cp: cannot stat ", ": ", unread_kind::unopenable},
    {"cp: cannot fstat ", ": ", unread_kind::unopenable},
    {"cp: error reading ", ": ", unread_kind::read_failed},
    {"cp: skipping file ", ", as it was replaced while being copied", unread_kind::vanished},
}};

constexpr std::string_view gone_reason = "No such file or directory";

// The C escapes of $'…', as cp writes them.
std::optional<char> escaped(std::string_view& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const char c = text.front();
    // One to three octal digits make one byte: `\320` gives 3*64 + 2*8 + 0 = 208. A fourth digit
    // is left in `text` as an ordinary character.
    if (c >= '0' && c <= '7') {
        int value = 0;
        int digits = 0;
        while (digits < 3 && !text.empty() && text.front() >= '0' && text.front() <= '7') {
            value = value * 8 + (text.front() - '0');
            text.remove_prefix(1);
            ++digits;
        }
        return static_cast<char>(value);
    }
    // The character is consumed even when it turns out to be no known escape, so a caller must
    // give up its view on failure.
    text.remove_prefix(1);
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case 'e':
        return '\x1b';
    case '\\':
    case '\'':
    case '"':
    case '?':
        return c;
    default:
        return std::nullopt;
    }
}

// The kind a line tells, by its words: the quoted name between them is never read.
std::optional<unread_kind> kind_of(std::string_view line) {
    for (const message_form& form : source_read_forms) {
        if (!line.starts_with(form.before)) {
            continue;
        }
        const std::string_view rest = line.substr(form.before.size());
        if (form.kind == unread_kind::vanished) {
            return rest.ends_with(form.after) ? std::optional(form.kind) : std::nullopt;
        }
        // The last match is taken because a name may itself hold the separator: in `cp: cannot
        // stat 'a: b': Permission denied` only the second `: ` comes before the reason. A match at
        // 0 would leave no name between.
        const std::size_t end = rest.rfind(form.after);
        if (end == std::string_view::npos || end == 0) {
            return std::nullopt;
        }
        // The reason outranks the form: a failed open that ends in `gone_reason` counts as
        // vanished, while one with `Permission denied` keeps `unopenable`.
        return rest.substr(end + form.after.size()) == gone_reason ? unread_kind::vanished
                                                                   : form.kind;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> unquote_shell_name(std::string_view& text) {
    std::string name;
    // Work goes on in a copy, so `text` stays where it was on every failing return.
    std::string_view rest = text;
    // Tells the empty name `''`, which is valid, from text with no quoted piece at all.
    bool any = false;
    // Adjacent pieces join into one name, as in a shell: `'it'\''s'` is read as `it's`.
    while (!rest.empty()) {
        if (rest.front() == '\'') {
            const auto end = rest.find('\'', 1);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            name += rest.substr(1, end - 1);
            rest.remove_prefix(end + 1);
        } else if (rest.starts_with("\\'")) {
            name += '\'';
            rest.remove_prefix(2);
        } else if (rest.starts_with("$'")) {
            rest.remove_prefix(2);
            while (!rest.empty() && rest.front() != '\'') {
                if (rest.front() == '\\') {
                    rest.remove_prefix(1);
                    const std::optional<char> c = escaped(rest);
                    if (!c) {
                        return std::nullopt;
                    }
                    name += *c;
                } else {
                    name += rest.front();
                    rest.remove_prefix(1);
                }
            }
            // The text ran out before the closing quote.
            if (rest.empty()) {
                return std::nullopt;
            }
            rest.remove_prefix(1);
        } else {
            break;
        }
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    text = rest;
    return name;
}

std::string with_names_as_text(std::string_view line) {
    std::string text;
    while (!line.empty()) {
        std::string_view rest = line;
        const bool quoted = line.starts_with('\'') || line.starts_with("$'");
        const std::optional<std::string> name = quoted ? unquote_shell_name(rest) : std::nullopt;
        // Empty when unquoting failed, since `rest` has not moved then; otherwise the name exactly
        // as it was quoted.
        const std::string_view taken = line.substr(0, line.size() - rest.size());
        // A name with an escaped piece is rewritten whole: `''$'\320\270'` becomes the two bytes
        // 208 and 184 between one pair of quotes.
        if (name && taken.find("$'") != std::string_view::npos) {
            text += '\'' + *name + '\'';
            line = rest;
        } else if (name) {
            text += taken;
            line = rest;
        } else {
            // Copying one character, even a quote that opens no complete name, keeps the loop
            // moving.
            text += line.front();
            line.remove_prefix(1);
        }
    }
    return text;
}

std::optional<cp_read_errors> cp_read_error_counts(std::string_view errors) {
    cp_read_errors counts;
    bool any = false;
    while (!errors.empty()) {
        // Splitting here is sound because cp's quoting writes a newline inside a name as `\n`.
        const auto end = errors.find('\n');
        const std::string_view line = errors.substr(0, end);
        errors.remove_prefix(end == std::string_view::npos ? errors.size() : end + 1);
        if (line.empty()) {
            continue;
        }
        const std::optional<unread_kind> kind = kind_of(line);
        if (!kind) {
            return std::nullopt;
        }
        any = true;
        // The conditional yields the chosen member itself, so the increment lands in `counts`.
        ++(*kind == unread_kind::unopenable ? counts.unopenable
           : *kind == unread_kind::vanished ? counts.vanished
                                            : counts.read_failed);
    }
    if (!any) {
        return std::nullopt;
    }
    return counts;
}

} // namespace telmaris::runner
