#pragma once

#include "jobs/copy_names.h"
#include "platform/profile.h"
#include "taskstore/calendar_date.h"
#include "taskstore/task_item.h"

#include <optional>
#include <string_view>

// An item's copy names, as the names' own rules (jobs/copy_names.h) apply to its destinations.
namespace telmaris::taskstore {

/// How destination `d` of `item` names its copies: dated when it adds the date, and when it
/// packs, the ending `archive_token` gives its archive command.
jobs::copy_name_form copy_name_form_of(const task_item& item, int d, std::string_view archive_token,
                                       platform::platform_profile profile);

/// `name` read as a name a copy of `item` at destination `d` is given, on any day and by any
/// archiver: the source's last step, then "_dd.mm.yyyy" of a date that exists or nothing, then,
/// at a destination that packs, ".7z", ".rar" or nothing. Nothing when it is none.
std::optional<jobs::read_copy_name> read_copy_name_of(const task_item& item, int d,
                                                      std::string_view name,
                                                      platform::platform_profile profile);

/// Whether `name` reads so.
bool is_copy_name(const task_item& item, int d, std::string_view name,
                  platform::platform_profile profile);

/// `date` as a copy's name carries it, and back.
jobs::copy_day copy_day_of(calendar_date date);
calendar_date calendar_date_of(jobs::copy_day day);

} // namespace telmaris::taskstore
