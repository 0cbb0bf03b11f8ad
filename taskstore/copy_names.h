#pragma once

#include "platform/profile.h"
#include "taskstore/task_item.h"

#include <string_view>

namespace telmaris::taskstore {

/// Whether `name` is a name a copy of `item` at destination `d` is given: the source's last
/// step, then "_dd.mm.yyyy" of a date that exists or nothing, then, at a destination that packs,
/// ".7z", ".rar" or nothing.
bool is_copy_name(const task_item& item, int d, std::string_view name,
                  platform::platform_profile profile);

} // namespace telmaris::taskstore
