/*
 * Looks at the last character alone: for Windows "D:\" stays, "D:\Copies" gains a backslash, and
 * empty text becomes one backslash.
 */
#include "config/destination_path.h"

namespace telmaris::config {

std::string with_trailing_separator(std::string folder, platform::platform_profile profile) {
    const char separator = profile == platform::platform_profile::windows ? '\\' : '/';
    if (folder.empty() || folder.back() != separator) {
        folder.push_back(separator);
    }
    return folder;
}

} // namespace telmaris::config
