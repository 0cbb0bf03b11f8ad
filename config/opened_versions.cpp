/*
 * Deletes the temporary folders that carry the version prefix. The sweep passes its matches to the
 * single-folder removal, which checks the name again and empties the folder before removing it.
 */
#include "config/opened_versions.h"

#include "platform/file_ops.h"

#include <system_error>
#include <vector>

namespace telmaris::config {

namespace fs = std::filesystem;

bool remove_opened_version(const fs::path& folder) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a folder is refused here.
    if (!platform::path_text(folder.filename()).starts_with(opened_version_prefix) ||
        !fs::is_directory(fs::symlink_status(folder, error))) {
        return false;
    }
    // Collected first, because it is unspecified whether a running directory iterator notices
    // removals.
    std::vector<fs::path> entries;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        entries.push_back(it->path());
    }
    for (const fs::path& entry : entries) {
        // The copy was made read-only, which Windows will not delete; a link is removed itself.
        if (fs::is_regular_file(fs::symlink_status(entry, error))) {
            fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, error);
        }
        fs::remove(entry, error);
    }
    // This removes an empty folder only, so an entry that could not be deleted makes the result
    // false.
    return fs::remove(folder, error);
}

void remove_opened_versions(const fs::path& temporary) {
    std::vector<fs::path> ours;
    std::error_code error;
    for (auto it = fs::directory_iterator(temporary, error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        if (platform::path_text(it->path().filename()).starts_with(opened_version_prefix)) {
            ours.push_back(it->path());
        }
    }
    for (const fs::path& folder : ours) {
        remove_opened_version(folder);
    }
}

} // namespace telmaris::config
