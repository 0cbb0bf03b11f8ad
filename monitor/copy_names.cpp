#include "monitor/copy_names.h"

#include "jobs/copy_job.h"
#include "taskstore/calendar_date.h"
#include "taskstore/destination.h"

namespace telmaris::monitor {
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
    const std::optional<taskstore::calendar_date> day = taskstore::parse_date_text(date);
    if (!day || taskstore::date_text(*day) != date) {
        return false;
    }
    text.remove_prefix(date_length + 1);
    return true;
}

} // namespace

bool is_copy_name(const taskstore::task_item& item, int d, std::string_view name,
                  platform::platform_profile profile) {
    const std::string_view source = item.source;
    const auto last = source.rfind(platform::path_separator(profile));
    std::string_view rest = name;
    if (!take_prefix(rest, last == std::string_view::npos ? source : source.substr(last + 1))) {
        return false;
    }
    take_date(rest);
    const bool packs = taskstore::destination_of(item, d).archives();
    return rest.empty() || (packs && (rest == ".7z" || rest == ".rar"));
}

std::optional<std::string> not_a_copy_of(const taskstore::task_item& item, int d,
                                         const std::string& path,
                                         platform::platform_profile profile) {
    const taskstore::const_destination dest = taskstore::destination_of(item, d);
    // Written as the copy's job writes it: the destination folder, one separator, the name.
    const std::string folder = platform::with_trailing_separator(dest.path, profile);
    const std::string_view name =
        path.starts_with(folder) ? std::string_view(path).substr(folder.size()) : "";
    if (dest.path.empty() || !jobs::is_plain_name(name, profile)) {
        return path + " does not lie directly in the destination folder " + dest.path;
    }
    if (!is_copy_name(item, d, name, profile)) {
        return std::string(name) + " is not the name of a copy of " + item.source;
    }
    return std::nullopt;
}

bool is_copy_in(const taskstore::task_table& table, const old_copy& copy,
                platform::platform_profile profile) {
    const std::string path = platform::with_trailing_separator(copy.folder, profile) + copy.name;
    for (int j = 1; j <= table.item_count(); ++j) {
        for (const int d : {1, 2}) {
            const taskstore::const_destination dest = taskstore::destination_of(table.item(j), d);
            if (dest.is_set() && same_copy_path(dest.path, copy.folder) &&
                !not_a_copy_of(table.item(j), d, path, profile)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace telmaris::monitor
