#pragma once

#include <optional>
#include <string>
#include <string_view>

// A destination on another machine or in cloud storage, written `rclone:<remote>:<path>`: the
// copy is made there by rclone, with the remote's credentials kept in rclone's own configuration.
namespace telmaris::jobs {

inline constexpr std::string_view remote_scheme = "rclone:";

/// Whether the destination text names a remote rather than a folder of this machine.
bool is_remote_destination(std::string_view destination);

/// Whether a remote's name is one a Windows rclone takes for a drive letter.
bool is_drive_letter(std::string_view remote);

/// A remote destination taken apart: rclone's remote name and the path on it, without a
/// trailing '/' (empty for the remote's top).
struct remote_place {
    std::string remote;
    std::string path;
    bool operator==(const remote_place&) const = default;
};

/// The place a remote destination names, or nothing when rclone could misread it: a remote name
/// that is empty, begins with '-' or a blank (a switch to rclone), holds ':', '/' or '\\', or is
/// one letter (rclone on Windows reads "c:path" as the drive C:); a path with a "." or ".."
/// step; a control byte anywhere.
std::optional<remote_place> remote_place_of(std::string_view destination);

/// The text rclone takes for `place` itself: "remote:path".
std::string rclone_target(const remote_place& place);
/// The text rclone takes for the entry `name` directly in `place`: "remote:path/name".
std::string rclone_target(const remote_place& place, std::string_view name);

/// A remote destination's text joined with one name below it, as copy paths are recorded:
/// "rclone:remote:path/name".
std::string remote_child(std::string_view destination, std::string_view name);

} // namespace telmaris::jobs
