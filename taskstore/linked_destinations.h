#pragma once

#include "platform/profile.h"
#include "taskstore/options_file.h"
#include "taskstore/task_item.h"

#include <string>
#include <string_view>
#include <vector>

// The destination folders whose dated copies share unchanged files with the one before, through
// hard links: one `link_unchanged=<folder>` line of options.ini each.
namespace telmaris::taskstore {

inline constexpr const char* link_unchanged_key = "link_unchanged";

/// Whether `a` and `b` name one folder on `profile`: a trailing separator is ignored, and on
/// Windows so are the case of ASCII letters and '/' against '\\'.
bool same_folder(std::string_view a, std::string_view b, platform::platform_profile profile);

/// Whether copies into `folder` share their unchanged files with the copy before.
bool links_unchanged(const options& options, std::string_view folder,
                     platform::platform_profile profile);

/// Whether copies of destination `d` of `item` can be linked at all: dated copies of a folder,
/// not packed into an archive.
bool may_link(const task_item& item, int d);

/// Whether the copies of destination `d` of `item` are to share their unchanged files.
bool links_copies(const options& options, const task_item& item, int d,
                  platform::platform_profile profile);

/// `folder` added to the linked folders, or taken out of them, the other lines kept as they are.
void set_links_unchanged(options& options, std::string_view folder, bool linked,
                         platform::platform_profile profile);

} // namespace telmaris::taskstore
