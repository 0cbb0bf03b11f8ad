/*
 * Picks the separator of a profile and appends it only where the path lacks it: `C:\` stays as it
 * is, and an empty path becomes the separator alone.
 */
#include "platform/profile.h"

namespace telmaris::platform {

char path_separator(platform_profile profile) {
    return profile == platform_profile::windows ? '\\' : '/';
}

std::string with_trailing_separator(std::string path, platform_profile profile) {
    const char separator = path_separator(profile);
    if (path.empty() || path.back() != separator) {
        path.push_back(separator);
    }
    return path;
}

} // namespace telmaris::platform
