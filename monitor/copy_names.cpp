/*
 * Holds a path to the names a task's copies can have, answering a refusal with its reason and a
 * pass with an empty optional. not_a_copy_of judges one item and destination, is_copy_in searches
 * the table with it, and kept_from_deletion adds the copies recorded or being written.
 */
#include "monitor/copy_names.h"

#include "jobs/copy_job.h"
#include "taskstore/destination.h"

namespace telmaris::monitor {

std::optional<std::string> not_a_copy_of(const taskstore::task_item& item, int d,
                                         const std::string& path,
                                         platform::platform_profile profile) {
    const taskstore::const_destination dest = taskstore::destination_of(item, d);
    // Written as the copy's job writes it: the destination folder, one separator, the name.
    const std::string folder = jobs::copy_path_in(dest.path, "", profile);
    // With the folder /b/, the path /b/x.rar leaves x.rar and /b/c/x.rar leaves c/x.rar, which is
    // no plain name; a path elsewhere leaves an empty one.
    const std::string_view name =
        path.starts_with(folder) ? std::string_view(path).substr(folder.size()) : "";
    if (dest.path.empty() || !jobs::is_plain_name(name, profile)) {
        return path + " does not lie directly in the destination folder " + dest.path;
    }
    if (!is_copy_name(item, d, name, profile)) {
        return std::string(name) + " is not the name of a copy of " + item.source;
    }
    return std::nullopt;
}

bool is_copy_in(const taskstore::task_table& table, const old_copy& copy,
                platform::platform_profile profile) {
    const std::string path = jobs::copy_path_in(copy.folder, copy.name, profile);
    for (int j = 1; j <= table.item_count(); ++j) {
        for (const int d : {1, 2}) {
            const taskstore::const_destination dest = taskstore::destination_of(table.item(j), d);
            // No reason returned means a match, so one fitting destination of one item is enough.
            if (dest.is_set() && same_copy_path(dest.path, copy.folder) &&
                !not_a_copy_of(table.item(j), d, path, profile)) {
                return true;
            }
        }
    }
    return false;
}

std::optional<std::string> kept_from_deletion(const taskstore::task_table& table,
                                              const old_copy& copy,
                                              const taskstore::copy_ledger& ledger,
                                              const std::vector<std::string>& paths_in_use,
                                              platform::platform_profile profile) {
    const std::string path = jobs::copy_path_in(copy.folder, copy.name, profile);
    if (!is_copy_in(table, copy, profile)) {
        return path + " is no copy of an item of the task";
    }
    // Only this very copy coming back lets the deletion through; any other answer keeps the file.
    if (deletable_copy(path, copy.folder, paths_in_use, ledger) != copy) {
        return path + " is a copy still recorded or being written";
    }
    return std::nullopt;
}

} // namespace telmaris::monitor
