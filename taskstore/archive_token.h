#pragma once

namespace telmaris::taskstore {

/// An archive command that holds this, lower case, names its archive ".rar": the same in both
/// programs, so that each finds the archives the other made of an item.
inline constexpr const char* archive_token = "rar";

} // namespace telmaris::taskstore
