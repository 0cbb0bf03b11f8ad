#include "runner/copy_progress.h"

#include "jobs/job_progress.h"

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>
#include <utility>

namespace telmaris::runner {
namespace {

using clock = std::chrono::steady_clock;

constexpr std::chrono::seconds look_every{1};
// A measure taking 20 ms is taken every second; one taking 100 ms, every 5 s.
constexpr int measure_cost_share = 50;

std::int64_t now_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// One look at a file at most: the kind comes from the folder's listing where the system gives
// it, and a regular file's size from the look. A link counts as a file of no bytes.
void add_entry(const std::filesystem::directory_entry& entry, tree_size& size) {
    std::error_code error;
    if (entry.is_symlink(error) || error) {
        size.files += error ? 0 : 1;
        return;
    }
    const std::uintmax_t bytes = entry.file_size(error);
    if (!error) {
        ++size.files;
        size.bytes += static_cast<std::int64_t>(bytes);
    } else if (error == std::errc::not_supported) {
        ++size.files; // a pipe, socket or device: neither a folder nor a size
    }
}

} // namespace

tree_size measure_tree(const std::filesystem::path& path, std::stop_token quit) {
    tree_size size;
    std::error_code error;
    const std::filesystem::directory_entry top(path, error);
    if (error) {
        return size;
    }
    // A link to a folder stops here and counts as one file without bytes, since only a real folder
    // is walked.
    if (!top.is_directory(error) || top.is_symlink(error)) {
        add_entry(top, size);
        return size;
    }
    // Entries that vanish or cannot be read while the copy runs are passed over.
    std::filesystem::recursive_directory_iterator walk(
        path, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && walk != std::filesystem::recursive_directory_iterator();
         walk.increment(error)) {
        if (quit.stop_requested()) {
            break;
        }
        add_entry(*walk, size);
    }
    return size;
}

bool progress_wanted() {
    return std::getenv("TELMARIS_NO_PROGRESS") == nullptr;
}

copy_progress::copy_progress(std::filesystem::path jobs_folder, std::string id,
                             std::filesystem::path source, std::filesystem::path staging,
                             std::int64_t started, bool archive)
    : jobs_folder_(std::move(jobs_folder)), id_(std::move(id)), source_(std::move(source)),
      staging_(std::move(staging)), started_(started), archive_(archive),
      thread_([this](std::stop_token quit) { watch(std::move(quit)); }) {}

copy_progress::~copy_progress() {
    end();
}

void copy_progress::end() {
    // A thread already joined is no longer joinable, so the destructor may call this again after
    // an explicit end().
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

bool copy_progress::stop_asked() {
    const clock::time_point now = clock::now();
    // Once a request has been seen the answer stays true and the jobs folder is not asked again.
    if (!stop_asked_ && now - stop_looked_ >= look_every) {
        stop_looked_ = now;
        stop_asked_ = jobs::stop_requested(jobs_folder_, id_);
    }
    return stop_asked_;
}

void copy_progress::watch(std::stop_token quit) {
    if (!progress_wanted()) {
        return;
    }
    std::mutex mutex;
    std::condition_variable_any wake;
    // A count cut short by `quit` is never written as a total, because the loop below then does
    // not start.
    const tree_size total = measure_tree(source_, quit);
    // The first reading a second on: at once, the staging folder holds next to nothing.
    clock::time_point next_measure = clock::now() + look_every;
    while (!quit.stop_requested()) {
        if (clock::now() >= next_measure) {
            const clock::time_point begun = clock::now();
            const tree_size done = measure_tree(staging_, quit);
            jobs::write_progress(jobs_folder_, id_,
                                 {done.files, total.files, done.bytes, total.bytes, started_,
                                  now_seconds(), archive_});
            const clock::duration cost = clock::now() - begun;
            // The wait runs from the start of the measure and its cost includes writing the file:
            // 10 ms would give half a second, which is raised to one.
            next_measure = begun + std::max<clock::duration>(look_every, cost * measure_cost_share);
        }
        std::unique_lock lock(mutex);
        // The predicate is always false, so a spurious wake goes back to waiting; only the time or
        // a stop request ends it. The mutex guards no data and is there because the wait needs a
        // lock.
        wake.wait_until(lock, quit, next_measure, [] { return false; });
    }
}

} // namespace telmaris::runner
