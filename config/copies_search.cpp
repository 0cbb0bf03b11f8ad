/*
 * Pattern and name are first turned into case-folded code points, then compared as a substring or,
 * when the pattern holds a star, as a glob over the whole name. The search walks the local copies
 * in the order given, hands a path to the callback the first time it turns up, and polls the stop
 * flag along the way.
 */
#include "config/copies_search.h"

#include "platform/file_ops.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace telmaris::config {
namespace {

namespace fs = std::filesystem;

// The code points of UTF-8 text, a byte that begins none taken as it stands.
std::u32string code_points(std::string_view text) {
    std::u32string points;
    for (std::size_t k = 0; k < text.size();) {
        const auto byte = static_cast<unsigned char>(text[k]);
        const int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        // Only the payload bits of the lead byte stay: 0xD0 announces one more byte, so the mask
        // is 0x1F and leaves 0x10; a following 0x81 gives (0x10 << 6) | 0x01 = 0x401, the letter
        // Ё.
        char32_t point = more == 0 ? byte : byte & (0x3F >> more);
        std::size_t next = k + 1;
        // A sequence cut short ends at the first byte that does not continue it, and that byte
        // then starts a point of its own.
        for (int m = 0; m < more && next < text.size() &&
                        (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80;
             ++m, ++next) {
            point = (point << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
        }
        points.push_back(point);
        k = next;
    }
    return points;
}

// Capitals as small letters: ASCII, and Cyrillic with its Ё and the other letters of U+0400.
char32_t folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c + 0x20;
    }
    if (c >= 0x0410 && c <= 0x042F) {
        return c + 0x20;
    }
    if (c >= 0x0400 && c <= 0x040F) {
        return c + 0x50;
    }
    return c;
}

std::u32string folded_text(std::string_view text) {
    std::u32string points = code_points(text);
    for (char32_t& c : points) {
        c = folded(c);
    }
    return points;
}

// `*` any run of characters, the rest themselves; backtracking to the last star only.
bool glob_matches(const std::u32string& pattern, const std::u32string& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u32string::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::u32string::npos) {
            // The last star takes one character more and matching restarts behind it: `*ab` on
            // `aab` fails at the second `a`, resumes from index 1 and then fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

bool name_matches(std::string_view pattern, std::string_view name) {
    const std::u32string wanted = folded_text(pattern);
    const std::u32string text = folded_text(name);
    // An empty pattern has no star and is found in any name, so it matches everything.
    if (wanted.find(U'*') == std::u32string::npos) {
        return text.find(wanted) != std::u32string::npos;
    }
    return glob_matches(wanted, text);
}

bool search_copies(const taskstore::task_item& item, const std::vector<found_copy>& copies,
                   const std::string& pattern, const std::atomic<bool>& stop,
                   const std::function<void(const search_match&)>& found,
                   platform::platform_profile profile) {
    // Kept across copies, so a path present in several is reported from the first one walked.
    std::set<std::string> told;
    for (const found_copy& copy : copies) {
        if (stop) {
            return false;
        }
        if (copy.archive || copy.remote) {
            continue;
        }
        const fs::path root = platform::to_path(content_path(item, copy, profile));
        std::error_code error;
        if (item.is_file()) {
            // A file item's copy holds the one file: the source itself.
            if (fs::is_regular_file(fs::symlink_status(root, error)) &&
                name_matches(pattern, platform::path_text(root.filename())) &&
                told.insert(std::string()).second) {
                found({std::string(), false});
            }
            continue;
        }
        // An error while opening or advancing ends this loop only; `error` is declared anew for
        // each copy, so the next one is still walked.
        for (auto it = fs::recursive_directory_iterator(root, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (stop) {
                return false;
            }
            const std::string name = platform::path_text(it->path().filename());
            if (!name_matches(pattern, name)) {
                continue;
            }
            std::string inside = platform::path_text(it->path().lexically_relative(root));
            std::replace(inside.begin(), inside.end(), platform::path_separator(profile), '/');
            if (told.insert(inside).second) {
                std::error_code untyped;
                // is_directory looks through a link, so a link to a folder is told apart
                // explicitly and reported as no folder.
                found({inside, it->is_directory(untyped) && !it->is_symlink(untyped)});
            }
        }
    }
    return !stop;
}

} // namespace telmaris::config
