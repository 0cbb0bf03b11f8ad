#include "platform/path_overlap.h"

#include <system_error>

namespace telmaris::platform {

std::filesystem::path resolved_path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    // An ancestor that cannot be looked into leaves the path as written.
    if (error) {
        resolved = std::filesystem::absolute(path, error).lexically_normal();
    }
    return resolved;
}

bool same_entry_name(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a == b;
}

} // namespace telmaris::platform
