/*
 * Lists how a copy differs from its source, one entry for each differing path. Both trees are
 * first read into maps keyed by relative path, then compared by presence, kind, size and time.
 * Only files alike in all of these have their bytes read, either all such files or a spread
 * sample. A root that does not exist or a file that cannot be opened ends the comparison with an
 * exception, not with a difference.
 */
#include "runner/compare_trees.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>

namespace telmaris::runner {
namespace {

namespace fs = std::filesystem;

// Size and time are filled in for regular files only and keep their defaults for anything else.
struct entry_facts {
    fs::file_type type = fs::file_type::none;
    std::uintmax_t size = 0;
    fs::file_time_type time;
};

entry_facts facts_of(const fs::directory_entry& entry) {
    // Looks at the entry itself, so a link is recorded as a link and not as what it points to.
    const fs::file_status status = entry.symlink_status();
    entry_facts facts{status.type(), 0, {}};
    if (status.type() == fs::file_type::regular) {
        facts.size = entry.file_size();
        facts.time = entry.last_write_time();
    }
    return facts;
}

// Every entry below `root` by its relative path; a file root is one entry named "".
std::map<std::string, entry_facts> entries_below(const fs::path& root) {
    std::map<std::string, entry_facts> entries;
    const fs::directory_entry top(root);
    if (!fs::exists(top.symlink_status())) {
        throw fs::filesystem_error("does not exist", root,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    }
    // A link as root lands here too, even one to a folder, and is not entered.
    if (top.symlink_status().type() != fs::file_type::directory) {
        entries.emplace("", facts_of(top));
        return entries;
    }
    // The iterator does not descend into linked folders by default, so the walk stays within the
    // tree.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Forward slashes and UTF-8 on each system, so that the same entry has the same key in
        // both maps.
        const std::u8string relative = it->path().lexically_relative(root).generic_u8string();
        entries.emplace(std::string(relative.begin(), relative.end()), facts_of(*it));
    }
    return entries;
}

bool same_bytes(const fs::path& a, const fs::path& b) {
    std::ifstream left(a, std::ios::binary);
    std::ifstream right(b, std::ios::binary);
    if (!left || !right) {
        throw fs::filesystem_error("cannot be read", a, std::make_error_code(std::errc::io_error));
    }
    char lbuf[65536];
    char rbuf[65536];
    for (;;) {
        left.read(lbuf, sizeof lbuf);
        right.read(rbuf, sizeof rbuf);
        // Comparing the counts first keeps `std::equal` within what both reads delivered.
        if (left.gcount() != right.gcount() || !std::equal(lbuf, lbuf + left.gcount(), rbuf)) {
            return false;
        }
        // Both files ended together without a difference. Two equal files of 70000 bytes give
        // blocks of 65536 and 4464, then an empty one that ends the loop.
        if (left.gcount() == 0) {
            return true;
        }
    }
}

// The reverse of the keys made above. An empty key has to give the root unchanged, since appending
// an empty path would add a separator after the file's name.
fs::path joined(const fs::path& root, const std::string& relative) {
    return relative.empty() ? root
                            : root / fs::path(std::u8string(relative.begin(), relative.end()));
}

} // namespace

std::vector<tree_difference> compare_trees(const fs::path& source, const fs::path& copy,
                                           bool all_bytes) {
    const std::map<std::string, entry_facts> in_source = entries_below(source);
    const std::map<std::string, entry_facts> in_copy = entries_below(copy);
    std::vector<tree_difference> differences;
    std::vector<std::string> alike_files;
    // Each path gets at most one entry, for the first check that fails, and goes on to the byte
    // comparison only when none does.
    for (const auto& [path, facts] : in_source) {
        const auto there = in_copy.find(path);
        if (there == in_copy.end()) {
            differences.push_back({path, "missing in the copy"});
        } else if (there->second.type != facts.type) {
            differences.push_back({path, "kind"});
        } else if (facts.type == fs::file_type::regular) {
            if (there->second.size != facts.size) {
                differences.push_back({path, "size"});
            } else if (std::chrono::abs(there->second.time - facts.time) >
                       std::chrono::seconds(2)) {
                // Times up to two seconds apart pass as equal; FAT, for one, stores write times in
                // steps of two seconds.
                differences.push_back({path, "time"});
            } else {
                alike_files.push_back(path);
            }
        }
    }
    for (const auto& [path, facts] : in_copy) {
        if (!in_source.contains(path)) {
            differences.push_back({path, "only in the copy"});
        }
    }
    // An even spread over the list, so that a sample reaches every part of a large tree.
    const std::size_t count = alike_files.size();
    // Rounded up, so that the sample never exceeds its size: with a sample size of 100, 250 files
    // give (250 + 99) / 100 = 3, and 84 files are read.
    const std::size_t step = all_bytes || count <= byte_sample_size
                                 ? 1
                                 : (count + byte_sample_size - 1) / byte_sample_size;
    for (std::size_t k = 0; k < count; k += step) {
        const std::string& path = alike_files[k];
        if (!same_bytes(joined(source, path), joined(copy, path))) {
            differences.push_back({path, "content"});
        }
    }
    // The differences come from three passes, each in its own path order; sorting merges them into
    // one list.
    std::sort(differences.begin(), differences.end(),
              [](const tree_difference& a, const tree_difference& b) { return a.path < b.path; });
    return differences;
}

} // namespace telmaris::runner
