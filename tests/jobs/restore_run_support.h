#pragma once

#include "jobs/restore_job.h"
#include "platform/file_ops.h"
#include "platform/process.h"
#include "tests/support/eventually.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace telmaris::test {

inline std::string text_of(const std::filesystem::path& path) {
    return platform::path_text(path);
}

/// Runs `job` with the real job runner, its files in `jobs_folder`, to its end: its result once
/// the runner has removed its description.
inline jobs::restore_result run_restore(const std::filesystem::path& jobs_folder,
                                        const jobs::restore_job& job) {
    const std::optional<std::string> refused =
        jobs::start_restore(jobs_folder, platform::job_runner_path(), job);
    EXPECT_FALSE(refused) << *refused;
    std::optional<jobs::restore_result> result;
    eventually(
        [&] { return (result = jobs::read_restore_result(jobs_folder, job.id)).has_value(); });
    EXPECT_TRUE(eventually(
        [&] { return !std::filesystem::exists(jobs::restore_path(jobs_folder, job.id)); }));
    return result.value_or(
        jobs::restore_failure(job, jobs::unknown_reason("no result within 30 seconds")));
}

} // namespace telmaris::test
