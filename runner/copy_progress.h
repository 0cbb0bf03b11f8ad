#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

// How far a running copy is, measured beside it: the source counted once, the staging folder
// measured now and then, each reading written as the job's progress file; and whether a window
// asked for the copy to stop.
namespace telmaris::runner {

/// Files (anything but a folder) and the bytes of the regular ones under `path`, or `path` alone
/// when it is no folder; links are not followed and nothing is read. Stops early, with what it
/// has, once `quit` is asked.
struct tree_size {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};
tree_size measure_tree(const std::filesystem::path& path, std::stop_token quit = {});

/// Whether the runner writes progress files: yes, unless TELMARIS_NO_PROGRESS is set (for the
/// benchmark that weighs what they cost).
bool progress_wanted();

/// Watches one copy from construction to destruction. On its own thread, the staging folder is
/// measured at most once a second, and less often when a measure takes long, so that measuring
/// costs the copy at most a fiftieth of its time. A stop request is looked for when asked, at most
/// once a second.
class copy_progress {
public:
    copy_progress(std::filesystem::path jobs_folder, std::string id, std::filesystem::path source,
                  std::filesystem::path staging, std::int64_t started, bool archive);
    ~copy_progress();
    copy_progress(const copy_progress&) = delete;
    copy_progress& operator=(const copy_progress&) = delete;

    /// True once a stop of the job was asked for; called as often as the copy likes.
    bool stop_asked();
    /// No more measures: the staging folder is the copy's alone again.
    void end();

private:
    void watch(std::stop_token quit);

    std::filesystem::path jobs_folder_;
    std::string id_;
    std::filesystem::path source_;
    std::filesystem::path staging_;
    std::int64_t started_;
    bool archive_;
    bool stop_asked_ = false;
    std::chrono::steady_clock::time_point stop_looked_{};
    std::jthread thread_;
};

} // namespace telmaris::runner
