#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a 7-Zip archive holds, read from the technical listing its program prints (`l -slt`), so
// that one file or folder of an archived copy can be picked to restore and a check can hold the
// archive against its source.
namespace telmaris::tools {

struct archive_entry {
    std::string path; ///< inside the archive, '/' between steps
    bool folder = false;
    std::optional<std::uintmax_t> size; ///< when the listing tells it
    std::string modified;               ///< yyyy-mm-dd hh:mm:ss as listed; empty when not told
    std::optional<std::uint32_t> crc;   ///< a file's CRC-32, when the listing tells it
    bool operator==(const archive_entry&) const = default;
};

/// The entries of `listing`, in its order; `separator` is the one the archive's paths are
/// printed with ('\\' by 7-Zip on Windows). The archive's own block, before the line of dashes,
/// is not an entry.
std::vector<archive_entry> parse_archive_listing(std::string_view listing, char separator);

} // namespace telmaris::tools
