#pragma once

#include "config/copies_model.h"
#include "platform/profile.h"
#include "taskstore/task_item.h"
#include "tools/archive_listing.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Every version of one file or folder of an item across its copies: the copies are the index,
// each asked for that one path, nothing kept between two asks.
namespace telmaris::config {

/// What one copy holds at the path asked about.
struct copy_sighting {
    found_copy copy;
    bool present = false;
    bool folder = false;
    std::uintmax_t size = 0; ///< a file's bytes
    std::string modified;    ///< "yyyy-mm-dd hh:mm:ss" in local time; "" when not told
    std::string identity;    ///< the entry's own identity (linked copies share it); "" if unknown
};

/// One run of copies, newest first, that held the same version of the path, or (`absent`) a run
/// of copies that did not hold it at all after it was first copied.
struct file_version {
    bool absent = false;
    found_copy newest;
    found_copy oldest;
    std::size_t copies = 0;
    bool folder = false;
    std::uintmax_t size = 0;
    std::string modified;
    /// The newest of its copies that is a folder on this machine, its file read directly.
    std::optional<found_copy> on_disk;
};

/// `copies` of both destinations in one order, newest first: by the date they carry (an undated
/// copy by the day it was made), then when they were made; on one day destination 1's first.
std::vector<found_copy> newest_first(std::vector<found_copy> copies);

/// The versions `sightings` (newest first) tell: neighbouring copies holding the same entry (one
/// identity, or the same kind, size and modification time) are one version; copies without it,
/// once it had been copied, a gap. Copies older than its first copy tell nothing.
std::vector<file_version> merged_versions(const std::vector<copy_sighting>& sightings);

/// What each of `copies` (newest first) holds at `inside`, a path relative to the item's source
/// with '/' between steps ("" for the source itself): a local folder copy is looked at on the
/// disk, an archive in its 7-Zip listing and a remote folder copy in its tree as rclone listed it
/// (by copy path in `archives` and `remote_trees`, paths below the copy). A copy with no listing
/// given is left out: what it holds is not known.
std::vector<copy_sighting>
sightings_of(const taskstore::task_item& item, const std::vector<found_copy>& copies,
             const std::string& inside,
             const std::map<std::string, std::vector<tools::archive_entry>>& archives,
             const std::map<std::string, std::vector<remote_entry>>& remote_trees,
             platform::platform_profile profile);

/// Where `inside` ('/' between steps, "" for the source itself) lies in the local folder copy
/// `copy`, and in the source now.
std::string path_in_copy(const taskstore::task_item& item, const found_copy& copy,
                         const std::string& inside, platform::platform_profile profile);
std::string path_in_source(const taskstore::task_item& item, const std::string& inside,
                           platform::platform_profile profile);

/// A path the user typed or picked, as `inside` (see above): a full path under the item's source
/// or one relative to it, with either separator on Windows. Nothing for a path outside the
/// source, one that climbs with "..", or none typed at all.
std::optional<std::string> inside_of_source(const taskstore::task_item& item,
                                            const std::string& typed,
                                            platform::platform_profile profile);

} // namespace telmaris::config
