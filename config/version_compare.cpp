/*
 * Compares two versions of a file, given as bytes in memory or as paths on the disk. compare_files
 * decides by size: a small pair is read whole and handed to compare_contents, a larger one is only
 * checked for equality, block by block. compare_contents splits both sides into lines, builds a
 * table of longest common subsequences from the ends and walks it forward to collect the lines
 * that differ.
 */
#include "config/version_compare.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

namespace telmaris::config {
namespace {

// Beyond this the table of common lines grows past a few megabytes.
constexpr std::size_t most_lines = 2000;
// Files up to this size are read whole to have their lines told.
constexpr std::uintmax_t most_text_bytes = 4 << 20;

// The views point into `text`, so its bytes must outlive them. A final newline adds no empty line,
// and a '\r' at a line's end is dropped: "a\r\nb\n" gives "a" and "b". Contents that differ only
// in such endings are therefore unequal yet yield no changed lines.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

comparison compare_contents(std::string_view version, std::string_view now) {
    comparison result;
    result.equal = version == now;
    const std::vector<std::string_view> a = lines_of(version);
    const std::vector<std::string_view> b = lines_of(now);
    result.text = version.find('\0') == std::string_view::npos &&
                  now.find('\0') == std::string_view::npos && a.size() <= most_lines &&
                  b.size() <= most_lines;
    if (!result.text || result.equal) {
        return result;
    }
    // The longest run of lines both keep, from the ends: common[i][j] for a[i..] and b[j..].
    std::vector<std::vector<unsigned>> common(a.size() + 1, std::vector<unsigned>(b.size() + 1));
    // Filled from the ends because a cell needs its neighbours at i + 1 and j + 1; the extra last
    // row and column stay zero and stand for an exhausted side.
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    // Removed and added lines between two kept ones are paired up side by side.
    std::vector<std::string_view> removed;
    std::vector<std::string_view> added;
    const auto flush = [&] {
        for (std::size_t k = 0; k < std::max(removed.size(), added.size()); ++k) {
            changed_line line;
            if (k < removed.size()) {
                line.before = std::string(removed[k]);
            }
            if (k < added.size()) {
                line.now = std::string(added[k]);
            }
            result.changes.push_back(std::move(line));
        }
        removed.clear();
        added.clear();
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            flush();
            ++i;
            ++j;
        } else if (j == b.size() || (i < a.size() && common[i + 1][j] >= common[i][j + 1])) {
            // A tie takes the removal first, so a replaced line is in both lists by the next
            // flush: the lines x, y against x, z give one row, y beside z.
            removed.push_back(a[i++]);
        } else {
            added.push_back(b[j++]);
        }
    }
    // Changes after the last common line have no later match to trigger their flush.
    flush();
    return result;
}

std::optional<file_comparison> compare_files(const std::filesystem::path& version,
                                             const std::filesystem::path& now) {
    std::error_code error;
    const std::uintmax_t version_size = std::filesystem::file_size(version, error);
    std::ifstream old_file(version, std::ios::binary);
    if (error || !old_file) {
        return std::nullopt;
    }
    file_comparison told;
    const std::uintmax_t now_size = std::filesystem::file_size(now, error);
    std::ifstream new_file(now, std::ios::binary);
    if (error || !new_file) {
        told.now_missing = true;
        return told;
    }
    if (version_size <= most_text_bytes && now_size <= most_text_bytes) {
        const std::string a{std::istreambuf_iterator<char>(old_file), {}};
        const std::string b{std::istreambuf_iterator<char>(new_file), {}};
        told.result = compare_contents(a, b);
        return told;
    }
    // Different sizes settle it without reading; `text` stays false, so no lines are told.
    told.result.equal = version_size == now_size;
    std::array<char, 1 << 16> a{};
    std::array<char, 1 << 16> b{};
    while (told.result.equal && old_file && new_file) {
        old_file.read(a.data(), a.size());
        new_file.read(b.data(), b.size());
        // The last block can be short, so the byte counts are compared first and only the bytes
        // just read are matched.
        told.result.equal = old_file.gcount() == new_file.gcount() &&
                            std::equal(a.begin(), a.begin() + old_file.gcount(), b.begin());
    }
    return told;
}

} // namespace telmaris::config
