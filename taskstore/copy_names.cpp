/*
 * Applies the general naming rules to one destination of an item, in both directions: forming the
 * name a new copy gets, and recognising a name found later. Both take the source's last step from
 * the same function, so what is formed can be read back.
 */
#include "taskstore/copy_names.h"

#include "taskstore/destination.h"

#include <string>

namespace telmaris::taskstore {

jobs::copy_name_form copy_name_form_of(const task_item& item, int d, std::string_view archive_token,
                                       platform::platform_profile profile) {
    const const_destination dest = destination_of(item, d);
    // The ending stays empty unless the destination archives, even when an archive command is
    // still filled in.
    return {std::string(jobs::source_name(item.source, profile)), dest.adds_date(),
            dest.archives() ? std::string(jobs::archive_ending(dest.arc_cmd, archive_token))
                            : std::string()};
}

std::optional<jobs::read_copy_name> read_copy_name_of(const task_item& item, int d,
                                                      std::string_view name,
                                                      platform::platform_profile profile) {
    std::optional<jobs::read_copy_name> read =
        jobs::read_copy_name_of(name, jobs::source_name(item.source, profile));
    // An archive ending counts only where the destination packs; a name without one is accepted at
    // either kind.
    if (read && !read->ending.empty() && !destination_of(item, d).archives()) {
        return std::nullopt;
    }
    return read;
}

bool is_copy_name(const task_item& item, int d, std::string_view name,
                  platform::platform_profile profile) {
    return read_copy_name_of(item, d, name, profile).has_value();
}

jobs::copy_day copy_day_of(calendar_date date) {
    return {date.year, date.month, date.day};
}

calendar_date calendar_date_of(jobs::copy_day day) {
    return {day.year, day.month, day.day};
}

} // namespace telmaris::taskstore
