#pragma once

namespace telmaris::config {

/// The editor names an archive ".rar" only when its command holds this, lower case.
inline constexpr const char* archive_token = "winrar";

} // namespace telmaris::config
