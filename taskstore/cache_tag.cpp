/*
 * Decides whether a folder is marked as a cache by opening its tag file and comparing the first
 * bytes with the signature.
 */
#include "taskstore/cache_tag.h"

#include <array>
#include <fstream>
#include <system_error>

namespace telmaris::taskstore {

bool begins_with_cache_signature(std::string_view head) {
    return head.starts_with(cache_tag_signature);
}

bool holds_cache_tag(const std::filesystem::path& folder) {
    const std::filesystem::path tag =
        folder / std::filesystem::path(std::u8string(cache_tag_name.begin(), cache_tag_name.end()));
    std::error_code error;
    // symlink_status does not follow a link, so a link is refused even when it points to a genuine
    // tag.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(tag, error))) {
        return false;
    }
    std::ifstream in(tag, std::ios::binary);
    std::array<char, cache_tag_signature.size()> head{};
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the signature fails on the count, before its bytes are compared.
    return in.gcount() == static_cast<std::streamsize>(head.size()) &&
           begins_with_cache_signature(std::string_view(head.data(), head.size()));
}

} // namespace telmaris::taskstore
