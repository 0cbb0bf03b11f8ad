#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace telmaris::test {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class temp_folder {
public:
    // A name nobody else has taken: creating the folder is the test, on every system.
    temp_folder() {
        const std::filesystem::path parent = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate =
                parent / ("telmaris-" + std::to_string(random()) + std::to_string(attempt));
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder");
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    ~temp_folder() { remove_tree(path_); }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    // Our own walk, not remove_all: on Windows, an entry that vanishes while the walk removes it
    // (a description its job runner deletes as it ends) keeps libstdc++'s remove_all looping.
    static void remove_tree(const std::filesystem::path& path) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (!std::filesystem::is_symlink(status)) {
            // Copies keep their sources' read-only entries, which would otherwise stay behind.
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
        if (std::filesystem::is_directory(status)) {
            std::vector<std::filesystem::path> children;
            for (auto it = std::filesystem::directory_iterator(path, error);
                 !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
                children.push_back(it->path());
            }
            for (const std::filesystem::path& child : children) {
                remove_tree(child);
            }
        }
        std::filesystem::remove(path, error);
    }

    std::filesystem::path path_;
};

} // namespace telmaris::test
