/*
 * Keeps a set of folders as repeated lines of one option key and decides from it whether a
 * destination's copies are linked. Folders are compared by a normalised key, so two spellings of
 * one folder count as one member. Linking needs both the right kind of copy, which may_link tells,
 * and the folder's presence in the set.
 */
#include "taskstore/linked_destinations.h"

#include "taskstore/destination.h"

#include <algorithm>
#include <utility>

namespace telmaris::taskstore {
namespace {

// The key is for comparing and is not stored: on Windows "D:/Copies" and "d:\copies\" get the same
// one. Bytes outside A to Z stay as they are, so letters beyond ASCII still differ by case.
std::string folder_key(std::string_view folder, platform::platform_profile profile) {
    std::string key(folder);
    if (profile == platform::platform_profile::windows) {
        std::replace(key.begin(), key.end(), '/', '\\');
        std::transform(key.begin(), key.end(), key.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
    }
    return platform::with_trailing_separator(std::move(key), profile);
}

} // namespace

bool same_folder(std::string_view a, std::string_view b, platform::platform_profile profile) {
    // An empty path is no folder, so two unset paths are not the same one.
    return !a.empty() && !b.empty() && folder_key(a, profile) == folder_key(b, profile);
}

bool links_unchanged(const options& options, std::string_view folder,
                     platform::platform_profile profile) {
    const std::vector<std::string> folders = options.values(link_unchanged_key);
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& each) { return same_folder(each, folder, profile); });
}

bool may_link(const task_item& item, int d) {
    const const_destination dest = destination_of(item, d);
    return !item.is_file() && dest.is_set() && dest.adds_date() && !dest.archives();
}

bool links_copies(const options& options, const task_item& item, int d,
                  platform::platform_profile profile) {
    return may_link(item, d) && links_unchanged(options, destination_of(item, d).path, profile);
}

void set_links_unchanged(options& options, std::string_view folder, bool linked,
                         platform::platform_profile profile) {
    // Leaving early keeps a folder already listed in another spelling from getting a second line.
    if (links_unchanged(options, folder, profile) == linked) {
        return;
    }
    std::vector<std::string> folders = options.values(link_unchanged_key);
    if (linked) {
        folders.emplace_back(folder);
    } else {
        // Takes out every spelling of the folder, since one left behind would keep it linked.
        std::erase_if(folders,
                      [&](const std::string& each) { return same_folder(each, folder, profile); });
    }
    options.set_all(link_unchanged_key, folders);
}

} // namespace telmaris::taskstore
