/*
 * Takes a remote destination's text apart into remote and path, and joins such parts into the
 * texts rclone takes or that are recorded. remote_place_of does the checking; the rclone_target
 * functions only join what they are given, and remote_child works on the undivided text, so its
 * prefix stays.
 */
#include "jobs/remote_destination.h"

#include <algorithm>
#include <cctype>

namespace telmaris::jobs {
namespace {

bool holds_control_byte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a UTF-8 byte above 0x7f would be negative and pass for a control
        // byte without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool has_dot_step(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further '/', end becomes the path's size, so the last step is tested too and
        // start then passes the size, ending the loop: "a/.." gives "a", then "..".
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view step = path.substr(start, end - start);
        if (step == "." || step == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

bool is_drive_letter(std::string_view remote) {
    return remote.size() == 1 && std::isalpha(static_cast<unsigned char>(remote.front())) != 0;
}

bool is_remote_destination(std::string_view destination) {
    return destination.starts_with(remote_scheme);
}

std::optional<remote_place> remote_place_of(std::string_view destination) {
    if (!is_remote_destination(destination) || holds_control_byte(destination)) {
        return std::nullopt;
    }
    const std::string_view rest = destination.substr(remote_scheme.size());
    // The first colon divides, so the path may hold more: "box:a:b" gives "box" and "a:b".
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view remote = rest.substr(0, colon);
    std::string_view path = rest.substr(colon + 1);
    if (remote.empty() || remote.front() == '-' || remote.front() == ' ' ||
        is_drive_letter(remote) || remote.find_first_of("/\\") != std::string_view::npos) {
        return std::nullopt;
    }
    // "docs//" becomes "docs", but a lone "/" stays, as it differs from an empty path.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (has_dot_step(path)) {
        return std::nullopt;
    }
    return remote_place{std::string(remote), std::string(path)};
}

std::string rclone_target(const remote_place& place) {
    return place.remote + ':' + place.path;
}

std::string rclone_target(const remote_place& place, std::string_view name) {
    std::string target = rclone_target(place);
    // An empty path gets no '/': "box:name" and "box:/name" can be different places, as on an SFTP
    // remote.
    if (!place.path.empty() && !place.path.ends_with('/')) {
        target += '/';
    }
    target += name;
    return target;
}

std::string remote_child(std::string_view destination, std::string_view name) {
    std::string child(destination);
    if (!child.ends_with(':') && !child.ends_with('/')) {
        child += '/';
    }
    child += name;
    return child;
}

} // namespace telmaris::jobs
