#pragma once

#include "platform/profile.h"

#include <string>
#include <string_view>
#include <vector>

// What a copy of an item leaves out: one pattern a line, in the form people know from
// .gitignore. Read once here, then told to each way a copy is made in that way's own form.
namespace telmaris::taskstore {

/// Why a rule cannot be read.
enum class rule_fault {
    unclosed_bracket, ///< a '[' with no ']' after it
    empty_pattern,    ///< nothing to match: a lone '!', a lone '/'
    holds_bar,        ///< a '|', which ends the item's source in options.ini
};

/// A rule that cannot be read: its line (from 1), its text and why.
struct rule_refusal {
    int line = 0;
    std::string text;
    rule_fault fault = rule_fault::empty_pattern;
    bool operator==(const rule_refusal&) const = default;
};

/// One readable rule, as written after its '!' and slashes were read.
struct leave_out_rule {
    struct token {
        enum class kind { literal, any_one, any_run, char_class } what = kind::literal;
        char32_t letter = 0;
        bool negated = false;                            ///< a class of [!...] or [^...]
        std::vector<std::pair<char32_t, char32_t>> span; ///< a class's ranges, ends included
    };
    /// One name of the pattern; `any_depth` for a `**` standing alone between slashes.
    struct segment {
        std::vector<token> tokens;
        bool any_depth = false;
    };
    std::vector<segment> segments;
    bool takes_back = false;   ///< `!`: a later rule keeps what an earlier one left out
    bool folders_only = false; ///< ended by '/'
    bool anchored = false;     ///< holds a '/' before its end: matched from the item's top
};

/// The rules of one item, read. A path is relative to the item's top, its names parted by '/'
/// (and on Windows by '\\' too); names are UTF-8.
class leave_out_rules {
public:
    /// Blank lines and lines beginning with '#' are no rules; trailing spaces are dropped. On
    /// Windows '\\' parts names as '/' does and names match whatever their case; elsewhere '\\'
    /// takes the next character as it stands.
    static leave_out_rules read(const std::vector<std::string>& lines,
                                platform::platform_profile profile);

    /// The lines that could not be read; they leave nothing out.
    const std::vector<rule_refusal>& refused() const { return refused_; }
    bool empty() const { return rules_.empty(); }

    /// Whether the entry at `path` is left out: by a rule on it, or because a folder it lies in
    /// is (what a left-out folder holds cannot be taken back).
    bool leaves_out(std::string_view path, bool folder) const;
    /// Whether the entry itself is left out, the folders it lies in taken as copied: for a walk
    /// that never goes into a folder left out.
    bool leaves_out_entry(std::string_view path, bool folder) const;

private:
    bool decides_out(const std::vector<std::u32string>& names, bool folder) const;

    std::vector<leave_out_rule> rules_;
    std::vector<rule_refusal> refused_;
    bool folds_case_ = false;
    bool backslash_parts_ = false;
};

} // namespace telmaris::taskstore
