/*
 * Walks a source tree and holds it against a second tree or an archive's listing, and returns the
 * differences sorted by path. Both comparisons begin with a map from relative path to entry facts,
 * so the two sides meet by key. Cheap checks on presence, kind and size come first, and files that
 * pass them go on a list. Contents are then read for every step-th file on that list, by direct
 * byte comparison for a copy or by CRC-32 for an archive. Unreadable files and folders surface as
 * filesystem errors, not as differences.
 */
#include "runner/compare_trees.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <map>

namespace telmaris::runner {
namespace {

namespace fs = std::filesystem;
using tools::archive_entry;

// Size and time are filled in for regular files only; for folders, links and other kinds they keep
// their defaults and are not compared.
struct entry_facts {
    fs::file_type type = fs::file_type::none;
    std::uintmax_t size = 0;
    fs::file_time_type time;
};

// The link's own status is taken, so a link to a folder has the kind symlink, not directory.
entry_facts facts_of(const fs::directory_entry& entry) {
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
    // A root that is itself a link lands here too, even when it points to a folder, and is
    // recorded as one entry.
    if (top.symlink_status().type() != fs::file_type::directory) {
        entries.emplace("", facts_of(top));
        return entries;
    }
    // Without an option to follow links the iterator lists a linked folder but does not go into
    // it. An unreadable folder throws, so a partial listing never passes for a whole one.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Keys are UTF-8 with '/' between steps on every system, the form in which archive paths
        // are matched too.
        const std::u8string relative = it->path().lexically_relative(root).generic_u8string();
        entries.emplace(std::string(relative.begin(), relative.end()), facts_of(*it));
    }
    return entries;
}

// Reads both files in blocks of 64 KiB, so memory use does not grow with the file size.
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
        // The counts are compared first, because std::equal takes as many bytes from the right
        // buffer as the left one holds.
        if (left.gcount() != right.gcount() || !std::equal(lbuf, lbuf + left.gcount(), rbuf)) {
            return false;
        }
        // Equal counts of zero mean both files ended together. Two equal files of 70000 bytes read
        // 65536, then 4464, then 0.
        if (left.gcount() == 0) {
            return true;
        }
    }
}

// The common reflected CRC-32, worked a byte at a time through a table that is built on the first
// call and then shared.
std::uint32_t crc32_of(const fs::path& file) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < made.size(); ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }
            made[n] = c;
        }
        return made;
    }();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw fs::filesystem_error("cannot be read", file,
                                   std::make_error_code(std::errc::io_error));
    }
    std::uint32_t crc = 0xFFFFFFFFU;
    char buffer[65536];
    // The last block is usually short, which makes the read fail while gcount still holds its
    // bytes; without the second test that tail would be lost. An empty file gives 0.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize k = 0; k < in.gcount(); ++k) {
            crc = table[(crc ^ static_cast<unsigned char>(buffer[k])) & 0xFFU] ^ (crc >> 8);
        }
    }
    return crc ^ 0xFFFFFFFFU;
}

// An even spread over `count` files, so that a sample reaches every part of a large tree.
std::size_t sample_step(std::size_t count, bool all_bytes) {
    // Rounded up, so a sample never exceeds the limit of 32: 100 files give (100 + 31) / 32 = 4,
    // which picks 25 of them; 33 files give 2, which picks 17.
    return all_bytes || count <= byte_sample_size
               ? 1
               : (count + byte_sample_size - 1) / byte_sample_size;
}

// Differences are gathered in several passes, so they need sorting before they are returned.
void sort_by_path(std::vector<tree_difference>& differences) {
    std::sort(differences.begin(), differences.end(),
              [](const tree_difference& a, const tree_difference& b) { return a.path < b.path; });
}

// Turns a map key back into a path on disk. The empty key stands for a file root, and appending an
// empty path to that would add a trailing separator.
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
    for (const auto& [path, facts] : in_source) {
        const auto there = in_copy.find(path);
        if (there == in_copy.end()) {
            differences.push_back({path, "missing in the copy"});
        } else if (there->second.type != facts.type) {
            differences.push_back({path, "kind"});
        } else if (facts.type == fs::file_type::regular) {
            if (there->second.size != facts.size) {
                // A gap of exactly two seconds still counts as alike; only more is reported.
                differences.push_back({path, "size"});
            } else if (std::chrono::abs(there->second.time - facts.time) >
                       std::chrono::seconds(2)) {
                differences.push_back({path, "time"});
            } else {
                // Filled in the map's order, so the list is sorted and the same trees always give
                // the same sample.
                alike_files.push_back(path);
            }
        }
    }
    for (const auto& [path, facts] : in_copy) {
        if (!in_source.contains(path)) {
            differences.push_back({path, "only in the copy"});
        }
    }
    const std::size_t step = sample_step(alike_files.size(), all_bytes);
    for (std::size_t k = 0; k < alike_files.size(); k += step) {
        const std::string& path = alike_files[k];
        if (!same_bytes(joined(source, path), joined(copy, path))) {
            differences.push_back({path, "content"});
        }
    }
    sort_by_path(differences);
    return differences;
}

std::vector<tree_difference> compare_with_archive(const fs::path& source,
                                                  const std::vector<archive_entry>& entries,
                                                  const std::string& top, bool all_bytes) {
    const std::map<std::string, entry_facts> in_source = entries_below(source);
    // The key "" exists only when the source is not a folder. An empty folder gives an empty map
    // and still counts as a folder here.
    const bool folder = !in_source.contains("");
    std::map<std::string, const archive_entry*> in_archive;
    for (const archive_entry& entry : entries) {
        if (folder && entry.path == top) {
            continue; // the source folder itself
        }
        // The slash belongs to the test: with the top "docs", "docs/a.txt" becomes "a.txt", while
        // "docs2/a.txt" is outside. Outside entries get a leading '/', which no source key has, so
        // they cannot be mistaken for a source file. The map points into `entries` and keeps the
        // first of two entries with the same key.
        const bool below = folder ? entry.path.starts_with(top + '/') : entry.path == top;
        in_archive.emplace(below ? entry.path.substr(folder ? top.size() + 1 : top.size())
                                 : '/' + entry.path,
                           &entry);
    }
    std::vector<tree_difference> differences;
    std::vector<std::pair<std::string, std::uint32_t>> alike_files;
    for (const auto& [path, facts] : in_source) {
        const auto there = in_archive.find(path);
        if (there == in_archive.end()) {
            differences.push_back({path, "missing in the copy"});
            continue;
        }
        const archive_entry& entry = *there->second;
        if (facts.type == fs::file_type::symlink) {
            continue;
        }
        if (entry.folder != (facts.type == fs::file_type::directory)) {
            differences.push_back({path, "kind"});
        } else if (!entry.folder && entry.size != facts.size) {
            // An entry listed without a CRC is judged by kind and size alone.
            differences.push_back({path, "size"});
        } else if (!entry.folder && entry.crc) {
            alike_files.emplace_back(path, *entry.crc);
        }
    }
    for (const auto& [path, entry] : in_archive) {
        const bool outside = path.starts_with('/');
        if (outside || !in_source.contains(path)) {
            // The '/' that marked the entry as outside is taken off again, so the report shows its
            // path as the archive lists it.
            differences.push_back({outside ? path.substr(1) : path, "only in the copy"});
        }
    }
    const std::size_t step = sample_step(alike_files.size(), all_bytes);
    for (std::size_t k = 0; k < alike_files.size(); k += step) {
        const auto& [path, crc] = alike_files[k];
        // Only the source file is read here; the archive's side is the listed value.
        if (crc32_of(joined(source, path)) != crc) {
            differences.push_back({path, "content"});
        }
    }
    sort_by_path(differences);
    return differences;
}

} // namespace telmaris::runner
