#pragma once

#include "jobs/copy_job.h"
#include "jobs/deletion_job.h"
#include "jobs/failure_reason.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Starting the job runner that makes one destination's copy.
namespace telmaris::jobs {

/// A copy whose runner could not be started (missing, not a program, no process to be had).
class job_not_started : public std::runtime_error {
public:
    explicit job_not_started(failure_reason why)
        : std::runtime_error(why.english), reason_(std::move(why)) {}
    /// A reason of no kind of ours, in its English alone.
    explicit job_not_started(const std::string& english)
        : job_not_started(unknown_reason(english)) {}
    const failure_reason& reason() const { return reason_; }

private:
    failure_reason reason_;
};

/// A job as the one starter of every kind hands it to the job runner: its description, and for
/// a job that ends in a file of its own (an outcome, a restore's result) that file and the
/// failure written there should the runner not load.
struct runner_start {
    std::string id;
    std::filesystem::path described;
    std::string text;
    std::filesystem::path result_path; ///< empty for a deletion, which has no result
    std::string failure_text;
};

/// Writes the description whole and held, and starts `runner` on it detached, returning at
/// once; why it could not, nothing once it started. A job with a result is refused before it is
/// described when the runner cannot be run; a deletion keeps its description, held by nobody,
/// for the next start to take up.
std::optional<failure_reason> start_job_runner(const std::filesystem::path& runner,
                                               const std::filesystem::path& jobs_folder,
                                               const runner_start& job);

/// A copy whose runner, started with others, could not be started; its outcome already says so.
struct unstarted_copy {
    copy_job job;
    failure_reason reason;
};

class job_starter {
public:
    /// Jobs are described, and write their outcomes, in `program_folder`'s jobs folder.
    explicit job_starter(std::filesystem::path program_folder);
    virtual ~job_starter() = default;

    /// Hands `copy` to the job runner in the background and returns at once. The job outlives
    /// the program that started it and always ends with an outcome file, also when it could not
    /// be started: then the outcome says why and job_not_started is thrown with the reason.
    virtual void start(const copy_job& copy) = 0;

    /// Has the entry `deletion` names deleted whole in the background and returns at once. The
    /// system's starter hands it to a job runner that outlives this program; this default, for
    /// starters that start no process, deletes it before it returns.
    virtual void start_deletion(const deletion_job& deletion);

    /// From here until finish_starts, start() describes each copy and refuses it as before, but
    /// its runner is started only by finish_starts. This default starts each one at once.
    virtual void defer_starts() {}

    /// Starts the runners of the copies described since defer_starts, all together, once their
    /// descriptions are on the disk: the copies whose runner could not be started, each with its
    /// not-started outcome written.
    virtual std::vector<unstarted_copy> finish_starts() { return {}; }

    /// Writes the outcome of a copy that is not made at all: not started, and why.
    void refuse(const copy_job& copy, const failure_reason& reason) const;

    const std::filesystem::path& jobs_folder() const { return jobs_folder_; }

private:
    std::filesystem::path jobs_folder_;
};

/// Starts the real job runner, found beside the running program.
class system_job_starter final : public job_starter {
public:
    explicit system_job_starter(std::filesystem::path program_folder);
    system_job_starter(std::filesystem::path program_folder, std::filesystem::path runner);
    ~system_job_starter() override;
    void start(const copy_job& copy) override;
    /// A deletion that cannot be handed over keeps its description, held by nobody, and is
    /// started again at the next start.
    void start_deletion(const deletion_job& deletion) override;
    void defer_starts() override;
    std::vector<unstarted_copy> finish_starts() override;

private:
    struct deferred_start;
    std::filesystem::path runner_;
    bool deferring_ = false;
    std::vector<deferred_start> deferred_;
};

} // namespace telmaris::jobs
