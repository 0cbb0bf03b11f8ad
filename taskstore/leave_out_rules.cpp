/*
 * Reads leave-out patterns into rules and tells whether a path is left out. Reading turns a line
 * into letters, splits it at separators into segments and a segment into tokens; a line that
 * cannot be read is set aside with its fault. A path asked about is split into names the same way
 * and tried against the rules in their order, the last one that matches deciding. The platform
 * profile fixes at read time whether case is folded and whether a backslash parts names or escapes
 * a letter.
 */
#include "taskstore/leave_out_rules.h"

#include <cstddef>
#include <optional>

namespace telmaris::taskstore {
namespace {

using token = leave_out_rule::token;
using segment = leave_out_rule::segment;

// A byte that is no part of a UTF-8 character stands for itself, kept apart from real letters.
constexpr char32_t stray_byte = 0xDC00;

std::u32string decode(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        char32_t letter = length == 1 ? lead : lead & (0x7F >> length);
        // The length is checked against the text first, so a character cut off at the end is not
        // read past it. Bytes D0 90 give 0x10, then 0x10 << 6 | 0x10 = 0x410.
        bool whole = length != 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            whole = (next >> 6) == 0x2;
            letter = (letter << 6) | (next & 0x3F);
        }
        if (whole) {
            out.push_back(letter);
            i += static_cast<std::size_t>(length);
        } else {
            // One byte alone is passed over, so a good character right after a bad byte is still
            // read whole. FF becomes 0xDCFF.
            out.push_back(stray_byte + lead);
            ++i;
        }
    }
    return out;
}

// Windows' names match whatever their case: the Latin and Cyrillic letters are folded here.
char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c + 0x20;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    return c;
}

bool is_separator(char32_t c, bool backslash_parts) {
    return c == U'/' || (backslash_parts && c == U'\\');
}

std::vector<std::u32string> names_of(std::string_view path, bool backslash_parts) {
    std::vector<std::u32string> names;
    std::u32string name;
    for (const char32_t c : decode(path)) {
        if (is_separator(c, backslash_parts)) {
            // Empty names are dropped, so `/a//b/` and `a/b` give the same two names.
            if (!name.empty()) {
                names.push_back(std::move(name));
            }
            name.clear();
        } else {
            name.push_back(c);
        }
    }
    if (!name.empty()) {
        names.push_back(std::move(name));
    }
    return names;
}

// The class starting after the '[' at `at`; nothing when it is never closed.
std::optional<token> read_class(const std::u32string& text, std::size_t& at, bool escapes) {
    token cls;
    cls.what = token::kind::char_class;
    std::size_t i = at;
    if (i < text.size() && (text[i] == U'!' || text[i] == U'^')) {
        cls.negated = true;
        ++i;
    }
    bool first = true;
    while (i < text.size()) {
        char32_t lo = text[i];
        // A ']' that comes first is a member of the class, not its end: `[]a]` takes ']' or 'a'.
        if (lo == U']' && !first) {
            at = i + 1;
            return cls;
        }
        first = false;
        if (escapes && lo == U'\\' && i + 1 < text.size()) {
            lo = text[++i];
        }
        char32_t hi = lo;
        // A '-' makes a range only with a letter after it other than the closing bracket: `[a-f]`
        // is one span, `[a-]` takes 'a' and '-'.
        if (i + 2 < text.size() && text[i + 1] == U'-' && text[i + 2] != U']') {
            i += 2;
            hi = text[i];
            if (escapes && hi == U'\\' && i + 1 < text.size()) {
                hi = text[++i];
            }
        }
        cls.span.emplace_back(lo, hi);
        ++i;
    }
    return std::nullopt;
}

std::optional<segment> read_segment(const std::u32string& text, bool escapes) {
    segment seg;
    if (text == U"**") {
        seg.any_depth = true;
        return seg;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = text[i++];
        token t;
        if (c == U'*') {
            t.what = token::kind::any_run;
            // A run of stars means the same as one and would only multiply the splits name_matches
            // tries.
            while (i < text.size() && text[i] == U'*') {
                ++i;
            }
        } else if (c == U'?') {
            t.what = token::kind::any_one;
        } else if (c == U'[') {
            std::optional<token> cls = read_class(text, i, escapes);
            if (!cls) {
                return std::nullopt;
            }
            t = std::move(*cls);
        } else if (escapes && c == U'\\' && i < text.size()) {
            t.letter = text[i++];
        } else {
            t.letter = c;
        }
        seg.tokens.push_back(std::move(t));
    }
    return seg;
}

bool in_class(const token& cls, char32_t c, bool fold) {
    bool found = false;
    for (const auto& [lo, hi] : cls.span) {
        // With folding, the bounds and the letter are also compared folded: `[a-f]` takes 'C'.
        // Negation comes after, so `[!a]` does not take 'A'.
        found = found || (lo <= c && c <= hi) ||
                (fold && folded(lo) <= folded(c) && folded(c) <= folded(hi));
    }
    return found != cls.negated;
}

bool matches_one(const token& t, char32_t c, bool fold) {
    switch (t.what) {
    case token::kind::literal:
        return t.letter == c || (fold && folded(t.letter) == folded(c));
    case token::kind::any_one:
        return true;
    case token::kind::char_class:
        return in_class(t, c, fold);
    case token::kind::any_run:
        break;
    }
    return false;
}

bool name_matches(const std::vector<token>& tokens, std::size_t ti, const std::u32string& name,
                  std::size_t ni, bool fold) {
    while (ti < tokens.size()) {
        if (tokens[ti].what == token::kind::any_run) {
            // Each length is tried, from no letter to the rest of the name. `*.tmp` on `a.tmp`
            // fails with the run empty and matches once it takes `a`.
            for (std::size_t from = ni; from <= name.size(); ++from) {
                if (name_matches(tokens, ti + 1, name, from, fold)) {
                    return true;
                }
            }
            return false;
        }
        if (ni == name.size() || !matches_one(tokens[ti], name[ni], fold)) {
            return false;
        }
        ++ti;
        ++ni;
    }
    return ni == name.size();
}

// A `**` between names takes any number of them, none included; one that ends the pattern takes
// at least one, so that `a/**` leaves out what `a` holds, as rsync reads it.
bool path_matches(const std::vector<segment>& segs, std::size_t si,
                  const std::vector<std::u32string>& names, std::size_t ni, bool fold) {
    if (si == segs.size()) {
        return ni == names.size();
    }
    if (segs[si].any_depth) {
        const std::size_t least = si + 1 == segs.size() ? 1 : 0;
        for (std::size_t from = ni + least; from <= names.size(); ++from) {
            if (path_matches(segs, si + 1, names, from, fold)) {
                return true;
            }
        }
        return false;
    }
    return ni < names.size() && name_matches(segs[si].tokens, 0, names[ni], 0, fold) &&
           path_matches(segs, si + 1, names, ni + 1, fold);
}

bool rule_matches(const leave_out_rule& rule, const std::vector<std::u32string>& names, bool folder,
                  bool fold) {
    if (names.empty() || (rule.folders_only && !folder)) {
        return false;
    }
    if (rule.anchored) {
        return path_matches(rule.segments, 0, names, 0, fold);
    }
    // A rule that is not anchored came from a body without inner separators, so it has one
    // segment, tried on the last name alone: `*.tmp` takes `a/b.tmp`.
    const segment& only = rule.segments.front();
    return only.any_depth || name_matches(only.tokens, 0, names.back(), 0, fold);
}

std::u32string trimmed_end(std::u32string text, bool escapes) {
    while (!text.empty() && (text.back() == U' ' || text.back() == U'\t' || text.back() == U'\r')) {
        // An escaped space belongs to the pattern and ends the trimming; read_segment later drops
        // its backslash.
        if (escapes && text.size() >= 2 && text[text.size() - 2] == U'\\' && text.back() == U' ') {
            break;
        }
        text.pop_back();
    }
    return text;
}

} // namespace

leave_out_rules leave_out_rules::read(const std::vector<std::string>& lines,
                                      platform::platform_profile profile) {
    leave_out_rules read;
    const bool windows = profile == platform::platform_profile::windows;
    read.folds_case_ = windows;
    read.backslash_parts_ = windows;
    const bool escapes = !windows;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::u32string text = trimmed_end(decode(lines[n]), escapes);
        if (text.empty() || text.front() == U'#') {
            continue;
        }
        const auto refuse = [&](rule_fault fault) {
            // Lines are counted from 1, blank and comment lines included, so the number fits the
            // text as written.
            read.refused_.push_back({static_cast<int>(n + 1), lines[n], fault});
        };
        // leave_out_options.cpp splits its stored line at the last bar, so a bar in the rule would
        // move part of it into the source.
        if (text.find(U'|') != std::u32string::npos) {
            refuse(rule_fault::holds_bar);
            continue;
        }
        leave_out_rule rule;
        std::size_t from = 0;
        if (text.front() == U'!') {
            rule.takes_back = true;
            from = 1;
        }
        std::u32string body = text.substr(from);
        // The backslash kept the comment and take-back tests above from seeing the sign; it is
        // dropped here, which leaves '#' or '!' as a plain letter.
        if (escapes && body.size() >= 2 && body[0] == U'\\' &&
            (body[1] == U'#' || body[1] == U'!')) {
            body.erase(0, 1);
        }
        // Taken off before the split, so that the closing separator of `build/` does not anchor
        // the rule: it still matches at any depth.
        while (!body.empty() && is_separator(body.back(), windows)) {
            rule.folders_only = true;
            body.pop_back();
        }
        std::vector<std::u32string> parts{std::u32string()};
        // Splitting comes before classes are read, so a class cannot hold a separator: `[a/b]`
        // falls into `[a` and `b]` and is refused as unclosed.
        for (const char32_t c : body) {
            if (is_separator(c, windows)) {
                parts.emplace_back();
            } else {
                parts.back().push_back(c);
            }
        }
        // Must be counted before the empty parts go: `/build` has two parts, the empty one first,
        // and is anchored though just one segment remains.
        rule.anchored = parts.size() > 1;
        std::erase_if(parts, [](const std::u32string& part) { return part.empty(); });
        if (parts.empty()) {
            refuse(rule_fault::empty_pattern);
            continue;
        }
        bool readable = true;
        for (const std::u32string& part : parts) {
            std::optional<segment> seg = read_segment(part, escapes);
            if (!seg) {
                readable = false;
                break;
            }
            rule.segments.push_back(std::move(*seg));
        }
        if (!readable) {
            refuse(rule_fault::unclosed_bracket);
            continue;
        }
        read.rules_.push_back(std::move(rule));
    }
    return read;
}

bool leave_out_rules::decides_out(const std::vector<std::u32string>& names, bool folder) const {
    bool out = false;
    for (const leave_out_rule& rule : rules_) {
        if (rule_matches(rule, names, folder, folds_case_)) {
            // A later match overrides: after `*.log`, `!keep.log` turns the answer for `keep.log`
            // back to false.
            out = !rule.takes_back;
        }
    }
    return out;
}

bool leave_out_rules::leaves_out_entry(std::string_view path, bool folder) const {
    // Just the entry itself is tried, not the folders it lies in, so the answer is complete only
    // when those are known to be kept.
    return !rules_.empty() && decides_out(names_of(path, backslash_parts_), folder);
}

bool leave_out_rules::leaves_out(std::string_view path, bool folder) const {
    if (rules_.empty()) {
        return false;
    }
    const std::vector<std::u32string> names = names_of(path, backslash_parts_);
    std::vector<std::u32string> lying_in;
    // Folders are tried from the top, and one left out settles it: with `build/` and
    // `!build/keep.txt`, the file stays left out. Writing `k + 1` avoids `size() - 1`, which would
    // wrap for an empty path.
    for (std::size_t k = 0; k + 1 < names.size(); ++k) {
        lying_in.push_back(names[k]);
        if (decides_out(lying_in, true)) {
            return true;
        }
    }
    return decides_out(names, folder);
}

} // namespace telmaris::taskstore
