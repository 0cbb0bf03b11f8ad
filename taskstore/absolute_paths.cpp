/*
 * Decides from the text of the paths whether a copy may be formed. path_refusal looks at the
 * source first and then at the destination, and returns the first reason it finds, so a bad source
 * hides a bad destination. A remote destination is judged by remote_place_of instead of
 * is_absolute_path. The absolute path tests do not look at the disk, so a path that does not exist
 * can pass.
 */
#include "taskstore/absolute_paths.h"

#include "jobs/remote_destination.h"
#include "taskstore/destination.h"

namespace telmaris::taskstore {
namespace {

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "\\server\share", where the server is a name of its own and the share is not empty.
bool is_unc_path(std::string_view path) {
    if (!path.starts_with("\\\\")) {
        return false;
    }
    const std::string_view rest = path.substr(2);
    const auto server_end = rest.find('\\');
    // "\\server" alone stops here for want of a second backslash; "\\?\C:\x" gets through with "?"
    // as its server and is turned down below.
    if (server_end == 0 || server_end == std::string_view::npos) {
        return false;
    }
    const std::string_view server = rest.substr(0, server_end);
    const std::string_view share = rest.substr(server_end + 1);
    return server != "?" && server != "." && !share.empty() && share.front() != '\\';
}

} // namespace

bool is_absolute_path(std::string_view path, platform::platform_profile profile) {
    if (profile == platform::platform_profile::posix) {
        return path.starts_with('/');
    }
    // The size test comes first so that the three characters can be read. "C:x" and "C:/x" fail,
    // as the third must be a backslash.
    return (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && path[2] == '\\') ||
           is_unc_path(path);
}

std::optional<jobs::failure_reason> path_refusal(const task_item& item, int d,
                                                 platform::platform_profile profile) {
    if (!is_absolute_path(item.source, profile)) {
        return jobs::failure_reason{jobs::reason_kind::source_not_absolute,
                                    {{"source", item.source}},
                                    "the source " + item.source + " is not an absolute path"};
    }
    const std::string& folder = destination_of(item, d).path;
    // Asked before the absolute path test, which a text beginning with "rclone:" would fail on
    // either profile.
    if (jobs::is_remote_destination(folder)) {
        if (jobs::remote_place_of(folder)) {
            return std::nullopt;
        }
        return jobs::failure_reason{jobs::reason_kind::remote_not_valid,
                                    {{"folder", folder}},
                                    "the remote destination " + folder +
                                        " is not rclone:<remote>:<path> or could read as a switch"};
    }
    if (!is_absolute_path(folder, profile)) {
        return jobs::failure_reason{jobs::reason_kind::destination_not_absolute,
                                    {{"folder", folder}},
                                    "the destination folder " + folder +
                                        " is not an absolute path"};
    }
    return std::nullopt;
}

} // namespace telmaris::taskstore
