#pragma once

#include "platform/file_lock.h"

#include <filesystem>
#include <memory>

namespace telmaris::taskstore {

/// The lock both programs hold around every read-modify-write of the task files and the
/// ledger in `folder`. Held for milliseconds, never while a dialog is open or a job is waited
/// on; nullptr when it could not be had within a few seconds.
std::unique_ptr<platform::file_lock> lock_task_files(const std::filesystem::path& folder);

} // namespace telmaris::taskstore
