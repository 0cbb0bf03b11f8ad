#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace telmaris::platform {

/// An exclusive advisory lock on a lock file, shared by every process that takes the same file
/// (flock on POSIX, LockFileEx on Windows). Released when the object goes.
class file_lock {
public:
    /// Takes the lock, waiting at most `timeout` for another holder; nullptr when it could not.
    static std::unique_ptr<file_lock> acquire(const std::filesystem::path& lock_file,
                                              std::chrono::milliseconds timeout);

    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    ~file_lock();

private:
    explicit file_lock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;
};

} // namespace telmaris::platform
