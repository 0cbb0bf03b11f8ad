#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The remotes the "Удалённое хранилище…" dialog offers, read from rclone's listing, and the
// destination text a choice becomes.
namespace telmaris::config {

/// The remotes `rclone listremotes` printed, one "name:" per line, without their colons.
std::vector<std::string> listed_remotes(std::string_view output);

/// The destination `rclone:<remote>:<path>` for a chosen remote and the path typed for it;
/// nothing when rclone could misread it (jobs::remote_place_of).
std::optional<std::string> remote_destination(std::string_view remote, std::string_view path);

} // namespace telmaris::config
