/*
 * Runs small shell commands as jobs through the real starter and runner, and checks what they
 * leave on disk: outcomes, descriptions and the copies themselves. The runner is a separate,
 * detached process, so the tests learn of its end by polling the jobs folder and not by waiting
 * for a child. A start that fails is told twice, to the caller and in an outcome file. Each test
 * works in a temporary folder of its own and shares no state with the others. The last test reads
 * /proc and so needs Linux.
 */
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "tests/jobs/real_run_support.h"
#include "tests/support/temp_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace telmaris::jobs {
namespace {

using test::file_text;
using test::run_to_end;
using test::temp_folder;

// The words are an argument vector, not a command line: no shell takes part unless a test names
// "sh" as the first word.
command args(std::vector<std::string> words) {
    return {std::move(words), window_style::hidden};
}

TEST(system_job_starter, a_job_succeeds_only_when_every_command_does) {
    struct outcome_case {
        const char* name;
        std::vector<command> commands;
        job_state expected;
    };
    // The second row shows that the job's state is not simply that of its last command. In the
    // signal row $$ is the shell's own process id, so it kills itself and leaves no ordinary exit
    // status, which must still count as a failure. A job without commands has nothing that could
    // fail.
    const outcome_case cases[] = {
        {"all exit 0", {args({"true"}), args({"true"})}, job_state::succeeded},
        {"an earlier failure fails the job", {args({"false"}), args({"true"})}, job_state::failed},
        {"the last exits 1", {args({"true"}), args({"false"})}, job_state::failed},
        {"killed by a signal", {args({"sh", "-c", "kill -9 $$"})}, job_state::failed},
        {"no commands at all", {}, job_state::succeeded},
    };
    for (const outcome_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_to_end(c.commands), c.expected);
    }
}

TEST(system_job_starter, a_failure_is_told_with_its_command_status_and_last_error_line) {
    const temp_folder folder;
    jobs::copy_job job;
    job.id = jobs::new_job_id();
    job.destination_folder = folder.path().string();
    job.final_name = "copy";
    job.copy_path = (folder / "copy").string();
    // Two lines go to the error output and only the last is kept for the outcome. The doubled
    // backslash lets printf receive \n and write the line break itself, and the line is expected
    // back without it.
    job.commands = {args({"sh", "-c", "echo first >&2; printf 'no space left\\n' >&2; exit 3"})};
    const jobs::job_outcome outcome = test::run_job(job, folder.path());
    EXPECT_EQ(outcome.state, job_state::failed);
    EXPECT_EQ(outcome.exit_status, 3);
    EXPECT_EQ(outcome.error_line, "no space left");
    // Only the beginning is compared, so the test does not fix how the long script is shown after
    // it.
    EXPECT_EQ(outcome.command.substr(0, 6), "sh -c ");
    // After a failure neither the finished name nor the staging name may exist.
    EXPECT_FALSE(std::filesystem::exists(folder / "copy"));
    EXPECT_FALSE(std::filesystem::exists(folder / job.staging_name()));
    // The outcome comes first, then the runner deletes the description.
    EXPECT_TRUE(test::eventually(
        [&] { return !std::filesystem::exists(jobs::description_path(folder / "jobs", job.id)); }));
}

TEST(system_job_starter, a_missing_runner_is_told_as_not_started) {
    const temp_folder folder;
    jobs::copy_job job;
    job.id = jobs::new_job_id();
    job.destination_folder = folder.path().string();
    job.final_name = "copy";
    // The second argument names the runner program to use, here one that does not exist.
    system_job_starter starter(folder.path(), folder / "no-such-runner");
    EXPECT_THROW(starter.start(job), jobs::job_not_started);
    // The exception tells the caller, and the outcome file tells whoever looks into the jobs
    // folder later; a failed start has to give both.
    EXPECT_EQ(test::outcome_of(folder / "jobs", job.id)->state, job_state::not_started);
    // Present but not a program: refused in words that say so.
    std::ofstream(folder / "not-a-program") << "#!/no/such/interpreter\n";
    // The file exists and has its executable bit, but its interpreter does not exist, so a check
    // for presence passes and only the attempt to run it fails.
    std::filesystem::permissions(folder / "not-a-program", std::filesystem::perms::owner_all);
    system_job_starter cannot_run(folder.path(), folder / "not-a-program");
    try {
        cannot_run.start(job);
        // Reached only when start did not throw. A try block is used instead of EXPECT_THROW
        // because the message itself is checked below.
        ADD_FAILURE() << "a runner that cannot be loaded was started";
    } catch (const jobs::job_not_started& refused) {
        EXPECT_NE(std::string(refused.what()).find("not-a-program could not be started"),
                  std::string::npos)
            << refused.what();
    }
    // Only the outcome may remain: a description left behind would stand for a job that no runner
    // is working on.
    EXPECT_FALSE(std::filesystem::exists(jobs::description_path(folder / "jobs", job.id)));
}

// Copies started together: each is made, or, when its runner cannot be loaded, given back with
// its not-started outcome; a runner that is missing is refused at once, as when started alone.
TEST(system_job_starter, copies_started_together_each_end_made_or_not_started) {
    const temp_folder folder;
    // Each call makes a job with a new id and one command that succeeds, so whether it ends well
    // depends only on its runner being started.
    const auto job_of = [&](const char* name) {
        jobs::copy_job job;
        job.id = jobs::new_job_id();
        job.destination = 1;
        job.destination_folder = folder.path().string();
        job.final_name = name;
        job.copy_path = (folder / name).string();
        job.commands = {args({"true"})};
        return job;
    };
    system_job_starter starter(folder.path());
    // From here on start does not report a runner that fails to load; finish_starts gathers such
    // failures for all the copies together.
    starter.defer_starts();
    const jobs::copy_job first = job_of("first");
    const jobs::copy_job second = job_of("second");
    starter.start(first);
    starter.start(second);
    // An empty list says that both runners were loaded, not that the copies are done; the two
    // waits below check that.
    EXPECT_TRUE(starter.finish_starts().empty());
    EXPECT_EQ(test::wait_for(starter.jobs_folder(), first.id), job_state::succeeded);
    EXPECT_EQ(test::wait_for(starter.jobs_folder(), second.id), job_state::succeeded);

    std::ofstream(folder / "not-a-program") << "#!/no/such/interpreter\n";
    std::filesystem::permissions(folder / "not-a-program", std::filesystem::perms::owner_all);
    system_job_starter cannot_run(folder.path(), folder / "not-a-program");
    cannot_run.defer_starts();
    const jobs::copy_job third = job_of("third");
    // The same kind of runner made start throw in the test above. With starts deferred this call
    // returns normally, and the failure comes back from finish_starts.
    cannot_run.start(third);
    const std::vector<unstarted_copy> unstarted = cannot_run.finish_starts();
    // An assertion, since the lines below read element 0.
    ASSERT_EQ(unstarted.size(), 1U);
    EXPECT_EQ(unstarted[0].job.id, third.id);
    EXPECT_EQ(unstarted[0].reason.kind, reason_kind::runner_not_started);
    EXPECT_EQ(test::outcome_of(cannot_run.jobs_folder(), third.id)->state, job_state::not_started);
    EXPECT_FALSE(
        std::filesystem::exists(jobs::description_path(cannot_run.jobs_folder(), third.id)));

    system_job_starter missing(folder.path(), folder / "no-such-runner");
    missing.defer_starts();
    EXPECT_THROW(missing.start(job_of("fourth")), jobs::job_not_started);
    // The fourth job was already refused by the exception, so it must not be given back a second
    // time here.
    EXPECT_TRUE(missing.finish_starts().empty());
}

TEST(system_job_starter, a_command_that_cannot_start_ends_the_job_as_not_started) {
    const temp_folder folder;
    const std::string not_executable = (folder / "plain.txt").string();
    test::write_file(not_executable, "text");
    // This file would be created by the last command of the last row, so its absence proves that
    // the command never ran.
    const std::string after = (folder / "after").string();
    struct start_case {
        const char* name;
        std::vector<command> commands;
    };
    // The state is not_started even where an earlier command has run: in the last row "true"
    // succeeds before the missing program is reached. The two empty rows name no program at all
    // and must end the same way.
    const start_case cases[] = {
        {"archiver not on PATH", {args({"telmaris-no-such-archiver", "a", "x.7z", "src"})}},
        {"archiver path that does not exist", {args({"/nonexistent/7zz", "a"})}},
        {"a file that is not executable", {args({not_executable})}},
        {"an empty argument vector", {args({})}},
        {"an empty program name", {args({""})}},
        {"the commands after it never run",
         {args({"true"}), args({"telmaris-no-such-program"}), args({"touch", after})}},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_to_end(c.commands), job_state::not_started);
    }
    EXPECT_FALSE(std::filesystem::exists(after));
}

TEST(system_job_starter, commands_run_in_order_each_after_the_last_has_ended) {
    const temp_folder folder;
    // In both commands the word "sh" after the script becomes $0 and the log path $1, so the path
    // need not be quoted into the script's text.
    const std::string log = (folder / "log").string();
    // Without waiting, the quick second command would write its line before the slow first.
    EXPECT_EQ(run_to_end({args({"sh", "-c", "sleep 0.3; echo first >> \"$1\"", "sh", log}),
                          args({"sh", "-c", "echo second >> \"$1\"", "sh", log})}),
              job_state::succeeded);
    EXPECT_EQ(file_text(log), "first\nsecond\n");
}

TEST(system_job_starter, every_argument_arrives_exactly_as_given) {
    const temp_folder folder;
    const std::string out = (folder / "args").string();
    // Words that a shell would change if they were ever joined into a command line: quotes,
    // substitutions, patterns, a line break and separators. The empty word would vanish, and "-n"
    // could be taken for an option.
    const std::vector<std::string> hostile = {
        "a b",
        "\"quoted\"",
        "'single'",
        "$(touch pwned)",
        "`touch pwned`",
        "; touch pwned",
        "*",
        "?",
        "line\nbreak",
        "Документы и отчёты",
        "",
        "-n",
        "back\\slash",
        "$HOME",
        "a|b&c>d<e",
    };
    // The script keeps its first argument as the output path and shifts it away, which leaves just
    // the words under test in "$@". printf repeats its format for each of them and ends each with
    // a zero byte. An argument cannot contain that byte, so the borders stay clear even for the
    // empty word and the one with a line break.
    std::vector<std::string> words = {"sh", "-c", "out=$1; shift; printf '%s\\0' \"$@\" > \"$out\"",
                                      "sh", out};
    words.insert(words.end(), hostile.begin(), hostile.end());
    ASSERT_EQ(run_to_end({args(words)}), job_state::succeeded);

    std::string expected;
    for (const std::string& word : hostile) {
        expected += word;
        expected += '\0';
    }
    EXPECT_EQ(file_text(out), expected);
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(system_job_starter, a_job_is_detached_from_its_starter) {
    const temp_folder folder;
    const std::string go = (folder / "go").string();
    const std::string pid_file = (folder / "pid").string();
    // A descriptor the starter leaves open by mistake must not reach the job.
    const int leaked = ::open(go.c_str(), O_RDWR | O_CREAT, 0644);
    // Opened without O_CLOEXEC, so a child would inherit it unless the starter or runner closes
    // it. The path is unlinked next while the descriptor stays open, because the command below
    // waits for a file of that name to appear.
    ASSERT_GE(leaked, 0);
    ::unlink(go.c_str());

    system_job_starter starter(folder.path());
    // The command names itself, then waits for the go file; the test looks at it meanwhile.
    jobs::copy_job copy;
    copy.id = jobs::new_job_id();
    copy.destination = 1;
    copy.destination_folder = folder.path().string();
    copy.final_name = "copy";
    copy.copy_path = (folder / "copy").string();
    // The id is written to a ".new" file and then renamed, so the test never finds a pid file that
    // exists but is still empty. The shell itself runs the loop, so $$ stays the id of a living
    // process until the go file appears.
    copy.commands = {args({"sh", "-c",
                           "echo $$ > \"$1.new\"; mv \"$1.new\" \"$1\";"
                           "while [ ! -e \"$2\" ]; do sleep 0.01; done",
                           "sh", pid_file, go})};
    starter.start(copy);
    ::close(leaked);
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(pid_file); }));

    EXPECT_FALSE(test::outcome_of(starter.jobs_folder(), copy.id)) << "the job ended early";
    // Neither the runner nor the first child is left as our child.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    // For a child still running waitpid would have given 0, and for one that had ended its id.
    // ECHILD therefore means that this process has no child left, not even a zombie.
    EXPECT_EQ(errno, ECHILD);

    const pid_t pid = std::stoi(file_text(pid_file));
    // With a session of its own the job is not hit by the signals that closing the starter's
    // terminal sends to that session.
    EXPECT_NE(::getsid(pid), ::getsid(0)) << "the job shares our session";
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::vector<std::string> open_fds;
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        open_fds.push_back(entry.path().filename().string());
        SCOPED_TRACE(entry.path().string());
        // The error output goes to the runner, for the outcome's last error line.
        const std::string target = std::filesystem::read_symlink(entry.path()).string();
        // In /proc a pipe appears as a link whose target begins with "pipe:". Descriptors 0 and 1
        // must lead to /dev/null, so the job neither reads from nor writes to the starter's
        // terminal.
        if (entry.path().filename() == "2") {
            EXPECT_TRUE(target.starts_with("pipe:")) << target;
        } else {
            EXPECT_EQ(target, "/dev/null");
        }
    }
    // A directory is listed in no fixed order, so the numbers are sorted before they are compared.
    std::sort(open_fds.begin(), open_fds.end());
    // Exactly the three standard descriptors; a fourth would be the one leaked above or another
    // that was passed on.
    EXPECT_EQ(open_fds, (std::vector<std::string>{"0", "1", "2"}));

    // Creating the go file ends the loop, and the detached job must still finish and record its
    // success.
    test::write_file(go, "");
    EXPECT_EQ(test::wait_for(starter.jobs_folder(), copy.id), job_state::succeeded);
}

} // namespace
} // namespace telmaris::jobs
