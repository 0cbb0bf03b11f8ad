/*
 * Reads and writes the `thin` values of the options and finds the rule that applies to a folder.
 * Looking up, changing and reporting lines go through read_thin_value, so they agree on which
 * lines count as readable. No state is kept here: the rules live in the options object the caller
 * passes in.
 */
#include "taskstore/thinned_destinations.h"

#include "taskstore/destination.h"
#include "taskstore/linked_destinations.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace telmaris::taskstore {
namespace {

constexpr int most_kept = 9999;

std::optional<int> read_count(std::string_view text) {
    int count = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars accepts a minus sign and stops quietly at the first character it cannot use, so
    // both are checked here: "-1" fails on the range, "12x" because two characters were read out
    // of three.
    if (text.empty() || error != std::errc() || at != text.data() + text.size() || count < 0 ||
        count > most_kept) {
        return std::nullopt;
    }
    return count;
}

} // namespace

std::optional<thinned_folder> read_thin_value(std::string_view value) {
    // A folder may hold '|' itself; the counts never do.
    const auto bar = value.rfind('|');
    // A bar at position 0 would mean an empty folder name, so "|7,4,12,1" is refused like a value
    // with no bar.
    if (bar == std::string_view::npos || bar == 0) {
        return std::nullopt;
    }
    std::array<int, 4> counts{};
    std::string_view rest = value.substr(bar + 1);
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const auto comma = rest.find(',');
        // The comma must be missing at the fourth count and present before it: "7,4,12" fails at k
        // = 2, "7,4,12,1,5" at k = 3.
        if ((comma == std::string_view::npos) != (k + 1 == counts.size())) {
            return std::nullopt;
        }
        const std::optional<int> count = read_count(rest.substr(0, comma));
        if (!count) {
            return std::nullopt;
        }
        counts[k] = *count;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return thinned_folder{std::string(value.substr(0, bar)),
                          {counts[0], counts[1], counts[2], counts[3]}};
}

std::string thin_value(std::string_view folder, const thinning_rule& rule) {
    return std::string(folder) + "|" + std::to_string(rule.days) + "," +
           std::to_string(rule.weeks) + "," + std::to_string(rule.months) + "," +
           std::to_string(rule.years);
}

std::optional<thinning_rule> thinning_of(const options& options, std::string_view folder,
                                         platform::platform_profile profile) {
    std::optional<thinning_rule> found;
    for (const std::string& value : options.values(thin_key)) {
        const std::optional<thinned_folder> read = read_thin_value(value);
        // There is no early exit, so a later line for the same folder replaces what an earlier one
        // gave.
        if (read && same_folder(read->folder, folder, profile)) {
            found = read->rule;
        }
    }
    return found;
}

std::optional<thinning_rule> thinning_of(const options& options, const task_item& item, int d,
                                         platform::platform_profile profile) {
    const const_destination dest = destination_of(item, d);
    if (!dest.is_set() || !dest.adds_date()) {
        return std::nullopt;
    }
    return thinning_of(options, dest.path, profile);
}

void set_thinning(options& options, std::string_view folder,
                  const std::optional<thinning_rule>& rule, platform::platform_profile profile) {
    // An unchanged rule leaves the options untouched, so repeated lines for the folder are merged
    // just when the rule changes.
    if (thinning_of(options, folder, profile) == rule) {
        return;
    }
    std::vector<std::string> values = options.values(thin_key);
    // Lines that cannot be read are not matched and stay, so damaged_thinning_entries still
    // reports them.
    std::erase_if(values, [&](const std::string& value) {
        const std::optional<thinned_folder> read = read_thin_value(value);
        return read && same_folder(read->folder, folder, profile);
    });
    // Without a rule the folder's lines are simply gone; with one, a single line is added after
    // the others.
    if (rule) {
        values.push_back(thin_value(folder, *rule));
    }
    options.set_all(thin_key, values);
}

std::vector<journal_entry> damaged_thinning_entries(const options& options) {
    std::vector<journal_entry> entries;
    for (const std::string& value : options.values(thin_key)) {
        if (!read_thin_value(value)) {
            journal_entry entry;
            entry.event = journal_event::option_line_ignored;
            entry.detail = std::string(options_file_name) + " " + thin_key + "=" + value +
                           ": not <folder>|<days>,<weeks>,<months>,<years> of 0 to 9999";
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

} // namespace telmaris::taskstore
