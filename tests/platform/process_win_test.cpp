// The job starter on Windows against real processes: each command one command line, started once
// the one before has ended.
#include "platform/file_ops.h"
#include "platform/process.h"
#include "tests/platform/real_run_support.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace telmaris::platform {
namespace {

namespace fs = std::filesystem;
using test::run_to_end;
using test::temp_folder;

command line(std::string text) {
    return {{std::move(text)}, window_style::hidden};
}

std::string quoted(const fs::path& path) {
    return '"' + path_text(path) + '"';
}

/// A helper program built beside the tests.
std::string helper(const char* name) {
    return quoted(program_folder() / name);
}

TEST(system_job_starter, the_outcome_is_that_of_the_last_command) {
    struct outcome_case {
        const char* name;
        std::vector<command> commands;
        job_state expected;
    };
    const outcome_case cases[] = {
        {"all exit 0", {line("cmd /c exit 0"), line("cmd /c exit 0")}, job_state::succeeded},
        {"an earlier failure does not count",
         {line("cmd /c exit 1"), line("cmd /c exit 0")},
         job_state::succeeded},
        {"the last exits 3",
         {line("cmd /c exit 0"), line("cmd /c exit 3")},
         job_state::exited_nonzero},
        {"no commands at all", {}, job_state::succeeded},
    };
    for (const outcome_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_to_end(c.commands), c.expected);
    }
}

TEST(system_job_starter, a_command_that_cannot_start_ends_the_job_as_not_started) {
    const temp_folder folder;
    const fs::path after = folder / "after";
    struct start_case {
        const char* name;
        std::vector<command> commands;
    };
    const start_case cases[] = {
        {"archiver path that does not exist",
         {line(quoted(folder / "no such tools" / "rar.exe") + " a x.rar src")}},
        {"an empty command line", {line("")}},
        {"a command given as words, not as one line",
         {{{"cmd", "/c", "exit 0"}, window_style::hidden}}},
        {"the commands after it never run",
         {line("cmd /c exit 0"), line("telmaris-no-such-program.exe"),
          line("cmd /c md " + quoted(after))}},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_to_end(c.commands), job_state::not_started);
    }
    EXPECT_FALSE(fs::exists(after));
}

TEST(system_job_starter, each_command_starts_once_the_one_before_has_ended) {
    const temp_folder folder;
    const fs::path go = folder / "go";
    const fs::path second = folder / "second";
    system_job_starter starter;
    const auto job = starter.start({line(helper("wait_for_file.exe") + ' ' + quoted(go)),
                                    line("cmd /c md " + quoted(second))});

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(job->poll(), job_state::running);
    EXPECT_FALSE(fs::exists(second)) << "the second command started while the first ran";
    test::write_file(go, "");
    EXPECT_EQ(test::wait_for(*job), job_state::succeeded);
    EXPECT_TRUE(fs::is_directory(second));
}

// Config may end right after a run-now: its job must have begun by then.
TEST(system_job_starter, a_job_whose_program_ends_at_once_has_begun) {
    const temp_folder folder;
    const fs::path source = folder / to_path("Документы");
    fs::create_directories(source);
    const fs::path backup = folder / "backup";
    ASSERT_EQ(run_to_end({line(helper("start_job_and_exit.exe") + ' ' + quoted(source) + ' ' +
                               quoted(backup))}),
              job_state::succeeded)
        << "the helper could not start the job";
    // The copy's folder comes from the job's first command. The xcopy after it is still started
    // from a thread of the ended program, so it is not looked for here.
    EXPECT_TRUE(test::eventually([&] { return fs::is_directory(backup / to_path("Документы")); }))
        << "the job's first command never ran";
}

} // namespace
} // namespace telmaris::platform
