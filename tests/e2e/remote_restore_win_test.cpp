// A restore and a check of a remote copy on Windows through the built job_runner.exe, with a
// stand-in rclone.exe beside it that records its arguments: the exact lists it is given.
#include "jobs/copy_job.h"
#include "jobs/job_files.h"
#include "jobs/restore_job.h"
#include "platform/file_ops.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using platform::to_path;

class remote_restore : public testing::Test {
protected:
    // The log's path goes through this process's environment, so it has to be set before run
    // starts the runner, whose rclone picks it up from there.
    void SetUp() override {
        fs::copy_file(to_path(JOB_RUNNER_BINARY), program / "job_runner.exe");
        fs::copy_file(to_path(STAND_IN_RCLONE_BINARY), program / "rclone.exe");
        ::_putenv_s("STAND_IN_RCLONE_LOG", path_text(log).c_str());
        fs::create_directories(disk / "My docs");
        fs::create_directories(disk / "chosen");
    }
    // On Windows an empty value removes the variable, so a later test in this process does not
    // inherit a path into a deleted folder.
    void TearDown() override { ::_putenv_s("STAND_IN_RCLONE_LOG", ""); }

    jobs::restore_job job_of(jobs::restore_action action) const {
        jobs::restore_job job;
        job.id = jobs::new_job_id();
        job.action = action;
        job.item = 1;
        job.destination = 1;
        // The `rclone:` prefix marks the path as remote and is not passed on: the log shows
        // `nas:backups/My docs_01.12.2026`.
        job.copy_path = "rclone:nas:backups/My docs_01.12.2026";
        // An entry equal to the copy's path asks for the whole copy; a test that wants one item
        // inside appends `/` and its name.
        job.entry = job.copy_path;
        if (action == jobs::restore_action::check) {
            job.source = path_text(disk / "My docs");
        } else {
            job.target_folder = path_text(disk / "chosen");
            job.name = "My docs";
        }
        return job;
    }

    /// The job's result once the runner wrote it, waited for no longer than `seconds`.
    jobs::restore_result run(const jobs::restore_job& job, int seconds = 30) const {
        const fs::path jobs_folder = jobs::jobs_folder_of(program.path());
        // A true value returned here means the runner could not be started.
        EXPECT_FALSE(jobs::start_restore(jobs_folder, program / "job_runner.exe", job));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::optional<jobs::restore_result> result;
        // The result is read before the clock is looked at, so one that is already written counts
        // even when the deadline has just passed.
        while (!(result = jobs::read_restore_result(jobs_folder, job.id)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(result) << "no result within " << seconds << " seconds";
        // After a timeout the callers still get a usable result, a failure of unknown reason, so
        // their own checks fail instead of reading an empty optional.
        return result.value_or(jobs::restore_failure(job, jobs::unknown_reason("no result")));
    }

    test::temp_folder program;
    test::temp_folder disk;
    // Initialised from `disk`, so it must stay declared after it.
    fs::path log = disk / "rclone.log";
};

TEST_F(remote_restore, rclone_fetches_the_copy_into_the_staging_folder_under_its_name) {
    // The stand-in fetches nothing: nothing is restored, and nothing is left in the folder. A
    // whole folder copy is fetched with its empty folders.
    const jobs::restore_job job = job_of(jobs::restore_action::restore_to);
    const jobs::restore_result ended = run(job);
    EXPECT_EQ(ended.failure.kind, jobs::reason_kind::nothing_restored);
    // Comparing the whole log also proves that rclone ran just once, since a second call would add
    // a line.
    EXPECT_EQ(
        test::file_text(log),
        "copy\t--stats\t10s\t--stats-one-line\t--stats-log-level\tNOTICE\t"
        "--create-empty-src-dirs\t--ask-password=false\t--\tnas:backups/My docs_01.12.2026\t" +
            path_text(disk / "chosen" / to_path(jobs::restore_staging_name(job)) / "My docs") +
            "\n");
    EXPECT_EQ(test::names_in(disk / "chosen"), std::vector<std::string>{});
}

// An entry picked inside the copy is fetched as the listing showed it: a folder with its empty
// folders, a file by itself.
TEST_F(remote_restore, an_entry_inside_is_fetched_as_the_folder_or_file_it_was_listed_as) {
    const struct {
        const char* name;
        bool folder;
        std::string verb;
    } cases[] = {
        {"docs", true,
         "copy\t--stats\t10s\t--stats-one-line\t--stats-log-level\tNOTICE\t"
         "--create-empty-src-dirs"},
        {"a.txt", false, "copyto\t--stats\t10s\t--stats-one-line\t--stats-log-level\tNOTICE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jobs::restore_job job = job_of(jobs::restore_action::restore_to);
        // For `docs` this gives `rclone:nas:backups/My docs_01.12.2026/docs`.
        job.entry = job.copy_path + "/" + c.name;
        job.folder = c.folder;
        job.name = c.name;
        EXPECT_EQ(run(job).failure.kind, jobs::reason_kind::nothing_restored);
        // Both verbs get a target ending in the entry's name: `copy` fills a folder of that name,
        // while `copyto` writes a file of that name.
        EXPECT_EQ(
            test::file_text(log),
            c.verb + "\t--ask-password=false\t--\tnas:backups/My docs_01.12.2026/" + c.name + "\t" +
                path_text(disk / "chosen" / to_path(jobs::restore_staging_name(job)) / c.name) +
                "\n");
        // Without this the second pass would find the first pass's line in the log too, and the
        // comparison would fail.
        fs::remove(log);
    }
}

TEST_F(remote_restore, a_fetch_from_a_remote_that_stops_answering_is_given_up_a_minute_on) {
    jobs::restore_job job = job_of(jobs::restore_action::restore_to);
    job.copy_path = "rclone:down:backups/My docs_01.12.2026";
    job.entry = job.copy_path;
    // The runner gives up only after a minute of silence, so the default wait of 30 seconds would
    // end too early.
    const jobs::restore_result ended = run(job, 180);
    EXPECT_EQ(ended.failure.kind, jobs::reason_kind::remote_unreachable) << ended.reason;
    EXPECT_NE(ended.reason.find("stopped answering for a minute"), std::string::npos)
        << ended.reason;
    EXPECT_EQ(test::names_in(disk / "chosen"), std::vector<std::string>{});
}

TEST_F(remote_restore, rclone_checks_the_source_against_the_copy_one_way) {
    const jobs::restore_result ended = run(job_of(jobs::restore_action::check));
    EXPECT_TRUE(ended.checked && ended.succeeded) << ended.reason;
    // The source comes first because `--one-way` looks only for source files missing from or
    // different in the copy; extra files in the copy are not reported.
    EXPECT_EQ(test::file_text(log), "check\t--one-way\t--combined\t-\t--ask-password=false\t--\t" +
                                        path_text(disk / "My docs") +
                                        "\tnas:backups/My docs_01.12.2026\n");
}

} // namespace
} // namespace telmaris
