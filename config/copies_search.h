#pragma once

#include "config/copies_model.h"
#include "platform/profile.h"
#include "taskstore/task_item.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A name looked for across an item's copies: each copy walked afresh, nothing indexed.
namespace telmaris::config {

/// Whether `name` matches what the user typed, letters of any case alike (Latin and Cyrillic):
/// a pattern with `*` (any run of characters) must match the whole name, one without matches
/// any part of it.
bool name_matches(std::string_view pattern, std::string_view name);

/// One path found: relative to the item's source, '/' between steps.
struct search_match {
    std::string inside;
    bool folder = false;
};

/// Walks the local folder copies among `copies`, newest first, and calls `found` once for each
/// distinct path below them whose last step matches `pattern`, as it is found; links are not
/// followed, and a copy that vanishes or cannot be read meanwhile ends only its own walk. Stops
/// soon after `stop` is set. True when it went through every copy.
bool search_copies(const taskstore::task_item& item, const std::vector<found_copy>& copies,
                   const std::string& pattern, const std::atomic<bool>& stop,
                   const std::function<void(const search_match&)>& found,
                   platform::platform_profile profile);

} // namespace telmaris::config
