/*
 * Reads and rewrites the option lines that say what an item's copies leave out, found by comparing
 * their source with the item's as a folder path. leave_out_of gathers them; set_leave_out uses it
 * to see whether anything changes, and give_leave_out to fill a copy job.
 */
#include "taskstore/leave_out_options.h"

#include "taskstore/linked_destinations.h"

namespace telmaris::taskstore {
namespace {

struct rule_line {
    std::string_view source;
    std::string_view rule;
};

std::optional<rule_line> split(std::string_view value) {
    // The last bar is taken because a source may hold bars: `/a|b|*.tmp` gives `/a|b` and `*.tmp`.
    // Both parts are views into `value` and last no longer than it does.
    const std::size_t bar = value.rfind('|');
    if (bar == std::string_view::npos) {
        return std::nullopt;
    }
    return rule_line{value.substr(0, bar), value.substr(bar + 1)};
}

} // namespace

item_leave_out leave_out_of(const options& options, std::string_view source,
                            platform::platform_profile profile) {
    item_leave_out found;
    for (const std::string& value : options.values(leave_out_key)) {
        if (const std::optional<rule_line> line = split(value);
            line && same_folder(line->source, source, profile)) {
            found.rules.emplace_back(line->rule);
        }
    }
    for (const std::string& value : options.values(skip_caches_key)) {
        found.skip_caches = found.skip_caches || same_folder(value, source, profile);
    }
    return found;
}

void set_leave_out(options& options, std::string_view source, const item_leave_out& wanted,
                   platform::platform_profile profile) {
    if (leave_out_of(options, source, profile) == wanted) {
        return;
    }
    std::vector<std::string> rules;
    bool placed = false;
    const auto place = [&] {
        for (const std::string& rule : wanted.rules) {
            rules.push_back(std::string(source) + "|" + rule);
        }
        placed = true;
    };
    // With lines `A|x`, `B|y`, `A|z` and `q` wanted for A, the result is `A|q`, `B|y`: the later
    // lines of A are dropped.
    for (std::string& value : options.values(leave_out_key)) {
        const std::optional<rule_line> line = split(value);
        if (!line || !same_folder(line->source, source, profile)) {
            rules.push_back(std::move(value));
        } else if (!placed) {
            place();
        }
    }
    if (!placed) {
        place();
    }
    options.set_all(leave_out_key, rules);

    std::vector<std::string> skipping = options.values(skip_caches_key);
    // Each line of the source goes, duplicates too, so at most one is put back.
    std::erase_if(skipping,
                  [&](const std::string& each) { return same_folder(each, source, profile); });
    if (wanted.skip_caches) {
        skipping.emplace_back(source);
    }
    options.set_all(skip_caches_key, skipping);
}

void give_leave_out(jobs::copy_job& job, const options& options,
                    platform::platform_profile profile) {
    item_leave_out found = leave_out_of(options, job.source, profile);
    // Both fields are replaced, whatever the job held before.
    job.leave_out = std::move(found.rules);
    job.skip_caches = found.skip_caches;
}

} // namespace telmaris::taskstore
