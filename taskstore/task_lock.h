#pragma once

#include "platform/file_lock.h"

#include <chrono>
#include <filesystem>
#include <utility>

namespace telmaris::taskstore {

/// The lock both programs hold around every read-modify-write of the task files and the
/// ledger. Held for milliseconds, never while a dialog is open or a job is waited on.
class task_files_lock {
public:
    explicit task_files_lock(platform::lock_attempt attempt) : attempt_(std::move(attempt)) {}

    /// False only when another program held it past the wait. Where no lock file can be made
    /// (a read-only folder) there is nothing to coordinate with, and the work goes on unlocked.
    explicit operator bool() const {
        return attempt_.result != platform::lock_attempt::outcome::busy;
    }

private:
    platform::lock_attempt attempt_;
};

/// Long enough to outwait any holder, who only reads and writes a few small files.
inline constexpr std::chrono::milliseconds lock_wait{10000};

/// Takes the lock of the program folder `folder`, waiting up to `wait` for another holder.
task_files_lock lock_task_files(const std::filesystem::path& folder,
                                std::chrono::milliseconds wait = lock_wait);

} // namespace telmaris::taskstore
