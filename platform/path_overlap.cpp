#include "platform/path_overlap.h"

#include <vector>

namespace telmaris::platform {
namespace {

// The names of a resolved path, root first; the empty name of a trailing separator is dropped.
std::vector<std::filesystem::path> names_of(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> names;
    for (const std::filesystem::path& name : path) {
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace

path_relation relation_of(const std::filesystem::path& a, const std::filesystem::path& b) {
    // An empty path names no entry (a job that copies no source), not the working folder.
    if (a.empty() || b.empty()) {
        return path_relation::apart;
    }
    const std::vector<std::filesystem::path> first = names_of(resolved_path(a));
    const std::vector<std::filesystem::path> second = names_of(resolved_path(b));
    const std::size_t common = std::min(first.size(), second.size());
    for (std::size_t k = 0; k < common; ++k) {
        if (!same_entry_name(first[k], second[k])) {
            return path_relation::apart;
        }
    }
    if (first.size() == second.size()) {
        return path_relation::same;
    }
    return first.size() > second.size() ? path_relation::inside : path_relation::around;
}

} // namespace telmaris::platform
