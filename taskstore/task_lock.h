#pragma once

#include "platform/file_lock.h"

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

/// Takes the lock of the program folder `folder`, waiting a few seconds for another holder.
task_files_lock lock_task_files(const std::filesystem::path& folder);

} // namespace telmaris::taskstore
