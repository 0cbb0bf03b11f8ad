#include "monitor/rotation.h"

#include "platform/file_ops.h"

#include <algorithm>
#include <filesystem>

namespace telmaris::monitor {
namespace {

std::filesystem::path normal(const std::string& text) {
    std::filesystem::path path = platform::to_path(text).lexically_normal();
    // "D:/Backup/" and "D:/Backup" name the same folder.
    if (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

} // namespace

bool safe_to_delete(const std::string& path, const std::string& destination_folder,
                    const std::vector<std::string>& paths_in_use,
                    const taskstore::copy_ledger& ledger) {
    if (destination_folder.empty()) {
        return false;
    }
    const std::filesystem::path copy = normal(path);
    const std::filesystem::path folder = normal(destination_folder);
    const std::filesystem::path name = copy.filename();
    if (name.empty() || name == "." || name == ".." || copy.parent_path() != folder) {
        return false;
    }
    // Only a text holding the copy's name can name it; the rest need no normalising.
    const std::string name_text = platform::path_text(name);
    const auto names_copy = [&](const std::string& other) {
        return other.find(name_text) != std::string::npos && normal(other) == copy;
    };
    return std::none_of(paths_in_use.begin(), paths_in_use.end(), names_copy) &&
           std::none_of(ledger.begin(), ledger.end(), [&](const taskstore::ledger_record& record) {
               return names_copy(record.path);
           });
}

std::optional<std::string> rotate_copies(taskstore::copy_ledger& ledger, int item, int destination,
                                         const std::string& destination_folder,
                                         const std::vector<std::string>& paths_in_use) {
    const auto oldest =
        std::find_if(ledger.begin(), ledger.end(), [&](const taskstore::ledger_record& r) {
            return r.item == item && r.destination == destination;
        });
    if (oldest == ledger.end()) {
        return std::nullopt;
    }
    std::string path = std::move(oldest->path);
    ledger.erase(oldest);
    if (!safe_to_delete(path, destination_folder, paths_in_use, ledger)) {
        return std::nullopt;
    }
    return path;
}

void delete_copy(const std::string& path) {
    platform::delete_tree(platform::to_path(path));
}

} // namespace telmaris::monitor
