/*
 * Works out how one path of an item changed from copy to copy. newest_first orders the copies,
 * sightings_of looks the path up in each of them, and merged_versions joins neighbouring sightings
 * that agree into versions, so the order must be set before the merge. Times from the disk, an
 * archive's listing and a remote tree are all brought to the same local text to the second, which
 * lets them be compared as strings. Paths inside the source are passed around with '/' between
 * steps and turned to the profile's separator only when a full path is built.
 */
#include "config/file_versions.h"

#include "platform/file_ops.h"
#include "platform/local_time.h"
#include "platform/path_overlap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace telmaris::config {
namespace {

namespace fs = std::filesystem;
using platform::platform_profile;

// Gives text such as 2024-03-09 14:05:07, 19 characters for a four-digit year. to_second cuts to
// that length and day_of reads the date from fixed positions in it, so the three must change
// together.
std::string local_text(std::int64_t seconds) {
    const platform::local_time at = platform::local_time_at(seconds);
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day,
                  at.hour, at.minute, at.second);
    return text;
}

// A listing's time to the second: 7-Zip may print fractions a folder copy's time never shows.
std::string to_second(std::string_view listed) {
    // For example, 2024-03-09 14:05:07.1234567 becomes 2024-03-09 14:05:07; shorter or empty text
    // stays as it is.
    return std::string(listed.substr(0, std::min<std::size_t>(listed.size(), 19)));
}

// A path without a separator is returned whole; one that ends in a separator gives an empty name.
std::string last_step(std::string_view path, platform_profile profile) {
    const auto last = path.rfind(platform::path_separator(profile));
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

// The day a copy stands for, yyyymmdd: the date in its name, else the day it was made.
int day_of(const found_copy& copy) {
    // 9 March 2024 becomes 20240309, so comparing the numbers compares the dates.
    if (copy.day) {
        return copy.day->year * 10000 + copy.day->month * 100 + copy.day->day;
    }
    const std::string made = copy.made.empty() ? local_text(copy.placed) : copy.made;
    // Year, month and day are read at offsets 0, 5 and 8, so a non-empty made must begin as
    // yyyy-mm-dd; std::stoi throws where it finds no digits.
    return std::stoi(made.substr(0, 4)) * 10000 + std::stoi(made.substr(5, 2)) * 100 +
           std::stoi(made.substr(8, 2));
}

// An equal, known identity settles it at once. Differing or missing identities do not rule a match
// out: kind, size and time then decide, and an unknown time never matches, not even another
// unknown one.
bool same_version(const copy_sighting& a, const copy_sighting& b) {
    if (!a.identity.empty() && a.identity == b.identity) {
        return true;
    }
    return a.folder == b.folder && a.size == b.size && !a.modified.empty() &&
           a.modified == b.modified;
}

// A path that is missing, cannot be examined or is neither a regular file nor a folder comes back
// as not present. The status is taken without following links, so a symbolic link counts as not
// present too.
copy_sighting on_disk(const fs::path& path) {
    copy_sighting seen;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !(fs::is_regular_file(status) || fs::is_directory(status))) {
        return seen;
    }
    seen.present = true;
    seen.folder = fs::is_directory(status);
    seen.size = seen.folder ? 0 : fs::file_size(path, error);
    const auto time = fs::last_write_time(path, error);
    // A time that cannot be read leaves modified empty, and then only the identity can match this
    // sighting to its neighbour.
    if (!error) {
        seen.modified = local_text(std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::file_clock::to_sys(time).time_since_epoch())
                                       .count());
    }
    // Folders are made afresh in every linked copy: only a file's identity tells it unchanged.
    if (!seen.folder) {
        seen.identity = platform::entry_identity(path).value_or(std::string());
    }
    return seen;
}

// Finds the entry whose path equals `path` exactly and lets `look` copy its details, since archive
// and remote entries hold them differently. Without such an entry the sighting stays not present.
template <typename Entries, typename Look>
copy_sighting in_listing(const Entries& entries, const std::string& path, Look look) {
    copy_sighting seen;
    for (const auto& entry : entries) {
        if (entry.path == path) {
            seen.present = true;
            look(entry, seen);
            break;
        }
    }
    return seen;
}

// The steps of `path`, split at '/' and at the profile's separator, empty ones and "." dropped.
std::vector<std::string> steps_of(std::string_view path, platform_profile profile) {
    std::vector<std::string> steps;
    std::string step;
    // The added '/' closes the last step, so a//b/./c gives a, b and c. A ".." is kept as a step
    // for inside_of_source to refuse.
    for (const char c : std::string(path) + '/') {
        if (c != '/' && c != platform::path_separator(profile)) {
            step += c;
        } else if (!step.empty()) {
            if (step != ".") {
                steps.push_back(step);
            }
            step.clear();
        }
    }
    return steps;
}

} // namespace

std::vector<found_copy> newest_first(std::vector<found_copy> copies) {
    // Later days come first, then the later made text; the destination is negated so that on a tie
    // destination 1 precedes destination 2. Copies equal in all three keep their given order.
    std::stable_sort(copies.begin(), copies.end(), [](const found_copy& a, const found_copy& b) {
        return std::make_tuple(day_of(a), a.made, -a.destination) >
               std::make_tuple(day_of(b), b.made, -b.destination);
    });
    return copies;
}

// Expects the sightings newest first. If the newest two copies hold the same file, the third lacks
// it and the fourth has it again, the result is three versions: one of 2 copies, one absent, one
// of 1 copy.
std::vector<file_version> merged_versions(const std::vector<copy_sighting>& sightings) {
    std::vector<file_version> versions;
    for (std::size_t k = 0; k < sightings.size(); ++k) {
        const copy_sighting& seen = sightings[k];
        // Each copy is held to its newer neighbour: a version lasts as long as it did not change.
        if (k > 0 && sightings[k - 1].present == seen.present &&
            (!seen.present || same_version(sightings[k - 1], seen))) {
            versions.back().oldest = seen.copy;
            ++versions.back().copies;
            // on_disk is the newest copy of the version that is neither an archive nor remote; it
            // stays empty when the version has none.
            if (!versions.back().on_disk && !seen.copy.archive && !seen.copy.remote) {
                versions.back().on_disk = seen.copy;
            }
            continue;
        }
        file_version version;
        version.absent = !seen.present;
        version.newest = seen.copy;
        version.oldest = seen.copy;
        version.copies = 1;
        version.folder = seen.folder;
        version.size = seen.size;
        version.modified = seen.modified;
        if (!seen.copy.archive && !seen.copy.remote) {
            version.on_disk = seen.copy;
        }
        versions.push_back(std::move(version));
    }
    // Before its first copy the path had not been copied yet: no gap to tell.
    if (!versions.empty() && versions.back().absent) {
        // Neighbouring absences were merged above, so one removal is enough; a path found in no
        // copy gives an empty list.
        versions.pop_back();
    }
    return versions;
}

// Keeps the order of `copies`, which merged_versions relies on. Both maps are keyed by the copy's
// path.
std::vector<copy_sighting>
sightings_of(const taskstore::task_item& item, const std::vector<found_copy>& copies,
             const std::string& inside,
             const std::map<std::string, std::vector<tools::archive_entry>>& archives,
             const std::map<std::string, std::vector<remote_entry>>& remote_trees,
             platform_profile profile) {
    const std::string source_name = last_step(item.source, profile);
    // Below the copy: a file item's copy holds the file under its own name.
    const std::string below_copy =
        inside.empty() ? (item.is_file() ? source_name : std::string()) : inside;
    std::vector<copy_sighting> sightings;
    for (const found_copy& copy : copies) {
        copy_sighting seen;
        if (copy.archive) {
            const auto listed = archives.find(copy.path);
            if (listed == archives.end()) {
                // An archive with no listing is left out rather than counted as absent, which
                // would show a gap nobody has observed. Remote copies are treated the same way
                // below.
                continue;
            }
            // The archiver was handed the source's path: its entries begin with its name.
            const std::string path = inside.empty() ? source_name : source_name + '/' + inside;
            seen = in_listing(listed->second, path,
                              [](const tools::archive_entry& entry, copy_sighting& found) {
                                  found.folder = entry.folder;
                                  found.size = entry.size.value_or(0);
                                  found.modified = to_second(entry.modified);
                              });
        } else if (copy.remote) {
            const auto listed = remote_trees.find(copy.path);
            if (listed == remote_trees.end()) {
                continue;
            }
            // An empty path here means the copy folder of a folder item itself, so it is taken as
            // present without a search among the tree's entries.
            if (below_copy.empty()) {
                seen.present = true;
                seen.folder = true;
            } else {
                seen = in_listing(listed->second, below_copy,
                                  [](const remote_entry& entry, copy_sighting& found) {
                                      found.folder = entry.folder;
                                      found.size = entry.folder ? 0 : entry.size;
                                      // A time of 0 is taken as unknown and left empty, so it is
                                      // not shown as a date and cannot match another.
                                      found.modified =
                                          entry.modified != 0 ? local_text(entry.modified) : "";
                                  });
            }
        } else {
            seen = on_disk(platform::to_path(path_in_copy(item, copy, inside, profile)));
        }
        seen.copy = copy;
        sightings.push_back(std::move(seen));
    }
    return sightings;
}

// An empty `inside` gives the content path itself, with no separator added.
std::string path_in_copy(const taskstore::task_item& item, const found_copy& copy,
                         const std::string& inside, platform_profile profile) {
    // A file item's content is the file itself; a folder's, the copy folder.
    const std::string content = content_path(item, copy, profile);
    std::string native = inside;
    std::replace(native.begin(), native.end(), '/', platform::path_separator(profile));
    return native.empty() ? content : platform::with_trailing_separator(content, profile) + native;
}

std::string path_in_source(const taskstore::task_item& item, const std::string& inside,
                           platform_profile profile) {
    std::string native = inside;
    std::replace(native.begin(), native.end(), '/', platform::path_separator(profile));
    return native.empty() ? item.source
                          : platform::with_trailing_separator(item.source, profile) + native;
}

// Turns typed text into a path inside the source; an empty result means the source itself, and
// nothing means blank text, a full path outside the source or one with "..". With the source
// C:\data, both C:\data\sub\a.txt and sub\a.txt give sub/a.txt.
std::optional<std::string> inside_of_source(const taskstore::task_item& item,
                                            const std::string& typed, platform_profile profile) {
    const auto first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::string trimmed = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    std::vector<std::string> steps = steps_of(trimmed, profile);
    // Text that does not count as a full path is taken as relative to the source.
    const bool full = profile == platform_profile::windows
                          ? trimmed.size() > 1 && (trimmed[1] == ':' || trimmed.starts_with("\\\\"))
                          : trimmed.starts_with('/');
    if (full) {
        const std::vector<std::string> source = steps_of(item.source, profile);
        // Whole steps are compared, so C:\database is not under C:\data. The size is checked first
        // because std::equal would otherwise read past the end of a shorter typed path.
        const bool under =
            steps.size() >= source.size() &&
            std::equal(source.begin(), source.end(), steps.begin(),
                       [&](const std::string& a, const std::string& b) {
                           return profile == platform_profile::windows
                                      ? platform::same_entry_name(platform::to_path(a),
                                                                  platform::to_path(b))
                                      : a == b;
                       });
        if (!under) {
            return std::nullopt;
        }
        steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(source.size()));
    }
    std::string inside;
    for (const std::string& step : steps) {
        // Any ".." is refused, even in a/../b, so the result cannot climb out of the source or of
        // a copy.
        if (step == "..") {
            return std::nullopt;
        }
        inside += (inside.empty() ? "" : "/") + step;
    }
    return inside;
}

} // namespace telmaris::config
