#pragma once

namespace telmaris::monitor {

/// The monitor's archive token: an archive command naming "rar" gets ".rar".
inline constexpr const char* archive_token = "rar";

} // namespace telmaris::monitor
