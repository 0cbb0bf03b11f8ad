#include "taskstore/copy_names.h"

#include "taskstore/calendar_date.h"
#include "taskstore/destination.h"

#include <optional>

namespace telmaris::taskstore {
namespace {

// Cuts `prefix` off the front of `text`; false when it is not there.
bool take_prefix(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

// "_dd.mm.yyyy" of a date that exists, cut off the front of `text`.
bool take_date(std::string_view& text) {
    constexpr std::size_t date_length = 10;
    if (text.size() < date_length + 1 || text.front() != '_') {
        return false;
    }
    const std::string_view date = text.substr(1, date_length);
    const std::optional<calendar_date> day = parse_date_text(date);
    if (!day || date_text(*day) != date) {
        return false;
    }
    text.remove_prefix(date_length + 1);
    return true;
}

} // namespace

bool is_copy_name(const task_item& item, int d, std::string_view name,
                  platform::platform_profile profile) {
    const std::string_view source = item.source;
    const auto last = source.rfind(platform::path_separator(profile));
    std::string_view rest = name;
    if (!take_prefix(rest, last == std::string_view::npos ? source : source.substr(last + 1))) {
        return false;
    }
    take_date(rest);
    const bool packs = destination_of(item, d).archives();
    return rest.empty() || (packs && (rest == ".7z" || rest == ".rar"));
}

} // namespace telmaris::taskstore
