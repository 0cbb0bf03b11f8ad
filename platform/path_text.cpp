/*
 * Converts between UTF-8 text and paths by way of char8_t strings, so that the system's narrow
 * encoding plays no part.
 */
#include "file_ops.h"

namespace telmaris::platform {

std::filesystem::path to_path(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

} // namespace telmaris::platform
