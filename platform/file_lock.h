#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace telmaris::platform {

class file_lock;

/// What taking a lock came to: held, held by another past the wait, or no lock file to be had
/// (it cannot be opened or made there).
struct lock_attempt {
    enum class outcome { held, busy, no_lock_file };
    outcome result = outcome::no_lock_file;
    std::unique_ptr<file_lock> lock; ///< set when held
};

/// An exclusive advisory lock on a lock file, shared by every process that takes the same file
/// (flock on POSIX, LockFileEx on Windows). Released when the object goes.
class file_lock {
public:
    /// Takes the lock, waiting at most `timeout` for another holder.
    static lock_attempt acquire(const std::filesystem::path& lock_file,
                                std::chrono::milliseconds timeout);

    /// Whether another process holds the lock on `lock_file` now. The look takes a shared lock
    /// for an instant, so a taker that waits a little is never turned away by it; no lock file
    /// means no holder.
    static bool held_elsewhere(const std::filesystem::path& lock_file);

    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    ~file_lock();

private:
    explicit file_lock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;
};

} // namespace telmaris::platform
