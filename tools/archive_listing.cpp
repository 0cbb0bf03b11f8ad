/*
 * Walks the listing line by line and builds the entries in one pass. Lines up to the dashes are
 * skipped; after them each path line opens a new entry, and the lines that follow fill in the last
 * one opened. Unrecognised lines are ignored, and nothing is reported as an error.
 */
#include "tools/archive_listing.h"

#include <algorithm>
#include <charconv>

namespace telmaris::tools {

std::vector<archive_entry> parse_archive_listing(std::string_view listing, char separator) {
    std::vector<archive_entry> entries;
    bool in_entries = false;
    std::size_t start = 0;
    while (start < listing.size()) {
        // Without the clamp, a last line with no newline would give npos, and adding 1 would wrap
        // `start` to 0 and loop forever.
        const std::size_t end = std::min(listing.find('\n', start), listing.size());
        std::string_view line = listing.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line == "----------") {
            in_entries = true;
            continue;
        }
        if (!in_entries) {
            continue;
        }
        if (line.starts_with("Path = ")) {
            std::string path(line.substr(7));
            std::replace(path.begin(), path.end(), separator, '/');
            entries.push_back({std::move(path), false, std::nullopt, {}, std::nullopt});
        } else if (entries.empty()) {
            // A field before the first path has no entry to go to; back() on an empty vector is
            // undefined.
            continue;
        } else if (line == "Folder = +" || line.starts_with("Attributes = D")) {
            entries.back().folder = true;
        } else if (line.starts_with("Size = ")) {
            std::uintmax_t size = 0;
            const std::string_view digits = line.substr(7);
            const auto [stop, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), size);
            // Empty, overflowing or partly numeric text such as "12x" leaves the size unset rather
            // than 0 or 12.
            if (error == std::errc{} && stop == digits.data() + digits.size()) {
                entries.back().size = size;
            }
        } else if (line.starts_with("CRC = ")) {
            std::uint32_t crc = 0;
            const std::string_view digits = line.substr(6);
            // Base 16 without a prefix: "0000001F" gives 31.
            const auto [stop, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), crc, 16);
            if (!digits.empty() && error == std::errc{} && stop == digits.data() + digits.size()) {
                entries.back().crc = crc;
            }
        } else if (line.starts_with("Modified = ")) {
            entries.back().modified = std::string(line.substr(11));
        }
    }
    return entries;
}

} // namespace telmaris::tools
