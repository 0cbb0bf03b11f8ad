// The job starter and the job runner on Windows against real processes: each command one command
// line, started directly by the runner once the one before has ended.
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "jobs/running_jobs.h"
#include "platform/file_ops.h"
#include "tests/jobs/real_run_support.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using platform::path_text;
using platform::program_folder;
using platform::to_path;
using test::temp_folder;

// Makes a command of one string, the whole command line with its arguments. Nothing is split or
// quoted here, so callers put their own quotes around paths with spaces.
command line(std::string text) {
    return {{std::move(text)}, window_style::hidden};
}

// Adds only the outer quotes, so a folder name with spaces stays one argument; a quote inside the
// path would not be escaped.
std::string quoted(const fs::path& path) {
    return '"' + path_text(path) + '"';
}

/// A helper program built beside the tests.
std::string helper(const char* name) {
    return quoted(program_folder() / name);
}

// Status 3 gives the quoted path of exit_with.exe followed by a space and 3. Further arguments can
// be appended to the text, as the failure test does.
std::string exit_with(int status) {
    return helper("exit_with.exe") + ' ' + std::to_string(status);
}

// A file's job: the runner adds nothing to its commands and checks no folder tree after them.
copy_job scratch_job(const temp_folder& folder, std::vector<command> commands) {
    copy_job job;
    // A new id on every call keeps the description and outcome of one job apart from those of the
    // next.
    job.id = new_job_id();
    job.destination = 1;
    job.kind = copy_kind::file;
    job.destination_folder = path_text(folder.path());
    job.final_name = "copy";
    job.copy_path = path_text(folder / "copy");
    job.commands = std::move(commands);
    return job;
}

// One fresh folder serves both as the job's destination and as the program folder that holds its
// jobs folder. Unlike test::run_to_end this returns the whole outcome, so a failed expectation can
// print the reason.
job_outcome run_to_end(std::vector<command> commands) {
    const temp_folder folder;
    return test::run_job(scratch_job(folder, std::move(commands)), folder.path());
}

TEST(system_job_starter, a_job_succeeds_only_when_every_command_does) {
    struct outcome_case {
        const char* name;
        std::vector<command> commands;
        job_state expected;
    };
    // Statuses 1 then 0 show that a later success does not hide an earlier failure, 0 then 3 that
    // the last command counts too. An empty list has nothing that can fail, so it succeeds.
    const outcome_case cases[] = {
        {"all exit 0", {line(exit_with(0)), line(exit_with(0))}, job_state::succeeded},
        {"an earlier failure fails the job",
         {line(exit_with(1)), line(exit_with(0))},
         job_state::failed},
        {"the last exits 3", {line(exit_with(0)), line(exit_with(3))}, job_state::failed},
        {"no commands at all", {}, job_state::succeeded},
    };
    for (const outcome_case& c : cases) {
        SCOPED_TRACE(c.name);
        const job_outcome outcome = run_to_end(c.commands);
        EXPECT_EQ(outcome.state, c.expected) << outcome.reason.english;
    }
}

TEST(system_job_starter, a_failure_is_told_with_its_command_status_and_last_error_line) {
    const temp_folder folder;
    // The error line expected below is the last argument, "no space left", and not the word before
    // it.
    const std::string failing = exit_with(3) + R"( first "no space left")";
    const copy_job job = scratch_job(folder, {line(failing)});
    const job_outcome outcome = test::run_job(job, folder.path());
    EXPECT_EQ(outcome.state, job_state::failed);
    EXPECT_EQ(outcome.exit_status, 3);
    EXPECT_EQ(outcome.error_line, "no space left");
    // The command is told as the full line, quotes and arguments included, exactly as it was
    // given.
    EXPECT_EQ(outcome.command, failing);
    EXPECT_FALSE(fs::exists(folder / "copy"));
    EXPECT_FALSE(fs::exists(folder / job.staging_name()));
    // The outcome comes first, then the runner deletes the description.
    EXPECT_TRUE(
        test::eventually([&] { return !fs::exists(description_path(folder / "jobs", job.id)); }));
}

TEST(system_job_starter, a_missing_runner_is_told_as_not_started) {
    const temp_folder folder;
    system_job_starter starter(folder.path(), folder / "no-such-runner.exe");
    const jobs::copy_job job = scratch_job(folder, {});
    // The failure is told twice: the caller gets the exception, and an outcome is left in the jobs
    // folder for whoever reads the job by its id.
    EXPECT_THROW(starter.start(job), jobs::job_not_started);
    EXPECT_EQ(test::outcome_of(folder / "jobs", job.id)->state, job_state::not_started);
}

TEST(system_job_starter, a_command_that_cannot_start_ends_the_job_as_not_started) {
    const temp_folder folder;
    // Lies outside the folders run_to_end makes for its jobs, so it can still be looked for after
    // the loop. Only the third command of the last case names it.
    const fs::path after = folder / "after";
    struct start_case {
        const char* name;
        std::vector<command> commands;
    };
    // In these cases no process can be started for some command, which is a different state from a
    // command that ran and returned a non-zero status. The words case holds three strings where
    // line() gives one, and it is refused although cmd itself exists.
    const start_case cases[] = {
        {"archiver path that does not exist",
         {line(quoted(folder / "no such tools" / "rar.exe") + " a x.rar src")}},
        {"an empty command line", {line("")}},
        {"a command given as words, not as one line", {{{"cmd", "/c", "exit 0"}}}},
        {"the commands after it never run",
         {line(exit_with(0)), line("telmaris-no-such-program.exe"),
          line(helper("stand_in_archiver.exe") + " a " + quoted(after) + " source")}},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        const job_outcome outcome = run_to_end(c.commands);
        EXPECT_EQ(outcome.state, job_state::not_started) << outcome.reason.english;
    }
    EXPECT_FALSE(fs::exists(after));
}

TEST(system_job_starter, each_command_starts_once_the_one_before_has_ended) {
    const temp_folder folder;
    // The first command waits for this file, so the test decides when it ends and the second may
    // start.
    const fs::path go = folder / "go";
    const fs::path second = folder / "second";
    system_job_starter starter(folder / "program");
    const copy_job job = scratch_job(
        folder, {line(helper("wait_for_file.exe") + ' ' + quoted(go)),
                 line(helper("stand_in_archiver.exe") + " a " + quoted(second) + " source")});
    starter.start(job);

    // Leaves the runner time to start the second command too early. On a slow machine the two
    // checks below prove less, but they do not fail for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(test::outcome_of(starter.jobs_folder(), job.id)) << "the job ended early";
    EXPECT_FALSE(fs::exists(second)) << "the second command started while the first ran";
    // Lets the first command end; from here the job can run through to its outcome.
    test::write_file(go, "");
    EXPECT_EQ(test::wait_for(starter.jobs_folder(), job.id), job_state::succeeded);
    // Needs no polling: success is told only after the second command has ended.
    EXPECT_TRUE(fs::is_regular_file(second));
}

// Monitor reads a running job back from its description, Cyrillic paths and all.
TEST(system_job_starter, a_running_job_is_read_back_as_it_was_described) {
    const temp_folder folder;
    const fs::path dest = folder / to_path("Архив копий");
    fs::create_directories(dest);
    const fs::path go = folder / "go";
    // The waiting command keeps the job running while its description is read; without it the job
    // could be over before the comparison.
    copy_job job = scratch_job(folder, {line(helper("wait_for_file.exe") + ' ' + quoted(go))});
    job.destination_folder = path_text(dest);
    // This folder is only described and never created, as the job's one command does not touch it.
    job.source = path_text(folder / to_path("Мои документы"));
    job.copy_path = path_text(dest / "copy");
    system_job_starter starter(folder / "program");
    starter.start(job);

    // Read at once, without polling, so the job must already count as running when start returns.
    // Whole jobs are compared, so a field lost or changed in the description fails here, and so
    // does a second job in the list.
    EXPECT_EQ(running_jobs(starter.jobs_folder()), std::vector<copy_job>{job});
    test::write_file(go, "");
    EXPECT_EQ(test::wait_for(starter.jobs_folder(), job.id), job_state::succeeded);
    // The outcome comes first, then the runner lets go of the description.
    EXPECT_TRUE(test::eventually([&] { return running_jobs(starter.jobs_folder()).empty(); }));
}

} // namespace
} // namespace telmaris::jobs
