/*
 * Runs restores and checks of copies against real folders and processes, with shell scripts as
 * extractors where the timing matters. A test fills in a restore_job and either runs it to its
 * result or starts it, has the runner killed and calls settle_stopped_restores, which must leave a
 * result for the stopped job. Settling comes only after the runner is seen to be gone. What is on
 * the disk is then compared with what the result says, in some tests with the log or the journal
 * too. Tests that need 7zz or strace skip themselves where these cannot be used.
 */
#include "jobs/job_files.h"
#include "jobs/restore_job.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/process.h"
#include "taskstore/last_copies.h"
#include "tests/e2e/traced_runner.h"
#include "tests/jobs/restore_run_support.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Archives through 7zz, and a runner killed mid-restore, through the real job runner.
namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::names_in;
using test::temp_folder;
using test::text_of;
using test::write_file;

restore_result run(const fs::path& jobs_folder, const restore_job& job) {
    return test::run_restore(jobs_folder, job);
}

// `args` run in `folder`, as the program runs an archiver: its exit status.
int run_in(const fs::path& folder, std::vector<std::string> args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Built in the child from its own copy of args. The pointers lead into those strings, so
        // args must not change before the exec, and execvp needs the null at the end.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // The folder is changed in the child only, so the test process keeps its own. If this or
        // the exec fails, the child ends with 127; execvp searches PATH, so a bare "7zz" is
        // enough.
        if (::chdir(folder.c_str()) == 0) {
            ::execvp(argv.front(), argv.data());
        }
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An archiver ended by a signal has no exit status and gives -1, which cannot be confused with
    // a status from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test gets a fresh archive of src, holding a.txt and docs/b.txt, and an empty folder
// "chosen" to restore into. The folder itself was packed, so the entries inside begin with "src/".
class archive_restore : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test meets a missing
        // archive.
        if (!test::on_path("7zz")) {
            GTEST_SKIP() << "7zz is not installed (Debian package 7zip)";
        }
        fs::create_directories(disk / "src" / "docs");
        write_file(disk / "src" / "a.txt", "alpha");
        write_file(disk / "src" / "docs" / "b.txt", "beta");
        fs::create_directories(disk / "dest");
        fs::create_directories(disk / "chosen");
        // As a copy job packs a folder: the archiver in the staging folder, the source's path.
        ASSERT_EQ(run_in(disk / "dest",
                         {"7zz", "a", "-bso0", "./src_01.12.2026.7z", text_of(disk / "src")}),
                  0);
    }

    // A job with the entry left unset, which means the whole archive. A check also needs its
    // source, which the tests set themselves.
    restore_job job_of(restore_action action) const {
        restore_job job;
        job.id = new_job_id();
        job.action = action;
        job.copy_path = text_of(archive);
        job.target_folder = text_of(disk / "chosen");
        job.name = "src";
        job.seven_zip = "7zz";
        return job;
    }

    // Members are built in the order they stand here: jobs_folder needs program, and archive needs
    // disk, so each folder must stay above the path made from it.
    const temp_folder program;
    const fs::path jobs_folder = jobs_folder_of(program.path());
    const temp_folder disk;
    const fs::path archive = disk / "dest" / "src_01.12.2026.7z";
};

TEST_F(archive_restore, an_archive_is_extracted_whole_or_one_entry_of_it) {
    ASSERT_TRUE(run(jobs_folder, job_of(restore_action::restore_to)).succeeded);
    EXPECT_EQ(names_in(disk / "chosen" / "src"), (std::vector<std::string>{"a.txt", "docs"}));
    EXPECT_EQ(file_text(disk / "chosen" / "src" / "docs" / "b.txt"), "beta");

    restore_job one_file = job_of(restore_action::restore_to);
    // The path inside the archive, from its top folder down. The file lands directly in the target
    // under job.name, without src/docs above it.
    one_file.entry = "src/docs/b.txt";
    one_file.name = "b.txt";
    const restore_result restored = run(jobs_folder, one_file);
    ASSERT_TRUE(restored.succeeded) << restored.reason;
    // The earlier whole restore is still there; the second one only added its file beside it.
    EXPECT_EQ(names_in(disk / "chosen"), (std::vector<std::string>{"b.txt", "src"}));
    EXPECT_EQ(file_text(disk / "chosen" / "b.txt"), "beta");
}

TEST_F(archive_restore, a_damaged_archive_fails_its_test) {
    restore_job whole = job_of(restore_action::check);
    whole.source = text_of(disk / "src");
    // The untouched archive has to pass first, otherwise the failure below would not prove that
    // the damage was found.
    const restore_result tested = run(jobs_folder, whole);
    EXPECT_TRUE(tested.checked && tested.succeeded) << tested.reason;

    // Bytes in the middle of the packed data overwritten, its size kept.
    std::string bytes = file_text(archive);
    // Leaves the first and the last 40 bytes as they are and changes every byte between, since an
    // XOR with a non-zero value never gives the same byte. The archive must be longer than 80
    // bytes for this to work.
    for (std::size_t k = 40; k < bytes.size() - 40; ++k) {
        bytes[k] = static_cast<char>(bytes[k] ^ 0x5a);
    }
    write_file(archive, bytes);
    restore_job damaged = whole;
    // With the old id the second result would take the place of the first, and the count of two at
    // the end would not hold.
    damaged.id = new_job_id();
    const restore_result failed = run(jobs_folder, damaged);
    // checked says that a verdict was reached, succeeded that it was good. A damaged archive is a
    // verdict, so only the second is false.
    EXPECT_TRUE(failed.checked);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_NE(failed.reason.find("damaged"), std::string::npos) << failed.reason;
    EXPECT_EQ(failed.failure.kind, reason_kind::archive_damaged);
    EXPECT_EQ(failed.failure.field("archive"), text_of(archive));
    EXPECT_NE(failed.failure.field("status"), "0");
    EXPECT_NE(file_text(program / "runs.log").find("\tcopy-checked\t"), std::string::npos);
    EXPECT_NE(file_text(program / "runs.log").find("\tdiffers: archive-damaged archive=\""),
              std::string::npos)
        << file_text(program / "runs.log");
    EXPECT_EQ(names_in(jobs_folder).size(), 2U) << "more than the two results in the jobs folder: "
                                                << testing::PrintToString(names_in(jobs_folder));
}

// A whole archive is no proof of a good copy: its entries are held against the source, the
// bytes by the CRC 7-Zip lists for each file.
TEST_F(archive_restore, a_check_holds_the_archive_against_the_source) {
    write_file(disk / "src" / "a.txt", "ALPHA"); // the same size, bytes changed
    write_file(disk / "src" / "new.txt", "new");
    // Gone from the source but still packed, so the comparison has to go both ways: from the
    // source to the archive and back.
    fs::remove(disk / "src" / "docs" / "b.txt");
    restore_job check = job_of(restore_action::check);
    check.source = text_of(disk / "src");
    const restore_result changed = run(jobs_folder, check);
    EXPECT_TRUE(changed.checked) << changed.reason;
    EXPECT_FALSE(changed.succeeded);
    // One line for each kind of difference. The paths are relative to the source folder, without
    // the archive's leading "src/", and stand in name order.
    EXPECT_EQ(changed.first_differing,
              (std::vector<std::string>{"a.txt (content)", "docs/b.txt (only in the copy)",
                                        "new.txt (missing in the copy)"}));

    // A source that cannot be read makes no check, never a "same".
    restore_job unreadable = check;
    unreadable.id = new_job_id();
    // Neither gone nor the src in it is ever created.
    unreadable.source = text_of(disk / "gone" / "src");
    const restore_result unchecked = run(jobs_folder, unreadable);
    EXPECT_FALSE(unchecked.checked);
    EXPECT_EQ(unchecked.failure.kind, reason_kind::copy_not_compared) << unchecked.reason;
}

// The job runner of job `id`, found by its program and command line.
std::optional<pid_t> runner_of(const std::string& id) {
    // If /proc cannot be opened the loop has nothing to walk, and the answer is that no runner was
    // found.
    std::error_code error;
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        // A process may end during the walk or belong to another user. Its link then reads as an
        // empty path, which does not match the runner, so it is passed over without an exception.
        std::error_code unreadable;
        // The extractor's own command line names the job's staging folder, and with it the id.
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            fs::read_symlink(process.path() / "exe", unreadable) == platform::job_runner_path() &&
            file_text(process.path() / "cmdline").find(id) != std::string::npos) {
            // The name was found to be digits only, so stoi has a number to read.
            return static_cast<pid_t>(std::stoi(name));
        }
    }
    return std::nullopt;
}

TEST(stopped_restore,
     a_killed_runner_leaves_the_target_untouched_and_no_staging_after_the_next_start) {
    for (const restore_action action :
         {restore_action::restore_to, restore_action::restore_in_place}) {
        SCOPED_TRACE(action == restore_action::restore_to ? "restore to" : "in place");
        const temp_folder program;
        const fs::path jobs_folder = jobs_folder_of(program.path());
        const temp_folder disk;
        fs::create_directories(disk / "place" / "src");
        // The user's own folder stands in the target in both rounds. For "in place" it is what
        // would be replaced; for "restore to" the name is "other", so the two do not meet.
        write_file(disk / "place" / "src" / "mine.txt", "mine");
        fs::create_directories(disk / "dest");
        // An extractor that leaves part of its work, then waits to be stopped.
        const fs::path slow = disk / "slow-extractor";
        // Takes the output folder from the -o argument, leaves one file there and then writes its
        // process id beside itself. exec puts sleep in the shell's place under the same id, so a
        // kill of that id ends the sleep.
        write_file(slow, "#!/bin/sh\nfor a; do case $a in -o*) out=${a#-o};; esac; done\n"
                         "mkdir -p \"$out/src\" && echo part > \"$out/src/part.txt\"\n"
                         "echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 30\n");
        // Without the execute permission the runner could not start the script.
        fs::permissions(slow, fs::perms::owner_all);
        restore_job job;
        job.id = new_job_id();
        job.action = action;
        job.copy_path = text_of(disk / "dest" / "src.7z");
        job.target_folder = text_of(disk / "place");
        job.name = action == restore_action::restore_to ? "other" : "src";
        job.aside_name = "src.перед-восстановлением-24.12.2026 10-00";
        job.seven_zip = text_of(slow);
        job.entry = "src";
        ASSERT_FALSE(start_restore(jobs_folder, platform::job_runner_path(), job));
        const fs::path staged = disk / "place" / restore_staging_name(job) / "src" / "part.txt";
        // Once the part is there, the runner is surely in the middle of extracting, with its
        // staging folder half filled. Killing it earlier might test nothing.
        ASSERT_TRUE(test::eventually([&] { return fs::exists(staged); }));
        const std::optional<pid_t> runner = runner_of(job.id);
        ASSERT_TRUE(runner);
        ::kill(*runner, SIGKILL);
        // The script writes this file after the part, so it may not be there yet. The extractor
        // does not end with its runner and has to be stopped separately, or it would sleep on for
        // up to 30 seconds.
        ASSERT_TRUE(test::eventually([&] { return fs::exists(disk / "pid"); }));
        ::kill(static_cast<pid_t>(std::stoi(file_text(disk / "pid"))), SIGKILL);
        // A signal takes effect some time after kill returns, and the job is to be settled as one
        // whose runner is gone.
        ASSERT_TRUE(test::eventually([&] { return !runner_of(job.id); }));

        settle_stopped_restores(jobs_folder);
        // Neither the staging folder, nor "other", nor a folder set aside may be left next to src.
        EXPECT_EQ(names_in(disk / "place"), std::vector<std::string>{"src"});
        EXPECT_EQ(names_in(disk / "place" / "src"), std::vector<std::string>{"mine.txt"});
        const std::optional<restore_result> result = read_restore_result(jobs_folder, job.id);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->succeeded);
        EXPECT_EQ(result->failure.kind, reason_kind::restore_stopped);
        // With the result written the description has to go, or the next start would find the same
        // job again.
        EXPECT_FALSE(fs::exists(restore_path(jobs_folder, job.id)));
    }
}

// A stand-in extractor that fills the staging folder as 7-Zip would, and meanwhile the user makes
// a folder under the restored name: nobody agreed to replace it, so it stays and the restore is
// refused.
TEST(restore_seams, a_name_that_appeared_while_the_restore_ran_is_left_alone) {
    const temp_folder program;
    const fs::path jobs_folder = jobs_folder_of(program.path());
    const temp_folder disk;
    fs::create_directories(disk / "place");
    fs::create_directories(disk / "dest");
    const fs::path extractor = disk / "extractor";
    // The staging folder lies directly in the target folder, so "$out/.." is the target. The
    // script first puts the copy in staging, then makes src with mine.txt under the very name the
    // runner is about to use.
    write_file(extractor, "#!/bin/sh\nfor a; do case $a in -o*) out=${a#-o};; esac; done\n"
                          "mkdir -p \"$out/src\" && echo copy > \"$out/src/a.txt\"\n"
                          "mkdir \"$out/../src\" && echo mine > \"$out/../src/mine.txt\"\n");
    fs::permissions(extractor, fs::perms::owner_all);
    restore_job job;
    job.id = new_job_id();
    job.copy_path = text_of(disk / "dest" / "src.7z");
    job.target_folder = text_of(disk / "place");
    // replace is not set, unlike in the kill point test, so a folder under this name may not be
    // moved away.
    job.name = "src";
    job.seven_zip = text_of(extractor);
    const restore_result result = run(jobs_folder, job);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.failure.kind, reason_kind::target_appeared) << result.reason;
    // The refused restore clears its staging folder too, and the copy's a.txt has not been mixed
    // into the user's folder.
    EXPECT_EQ(names_in(disk / "place"), std::vector<std::string>{"src"});
    EXPECT_EQ(names_in(disk / "place" / "src"), std::vector<std::string>{"mine.txt"});
}

// The runner's last steps of a restore, each a kill point strace reaches exactly (the call is not
// made); the copies window settles the job from what is on the disk when it opens.
struct restore_kill_point {
    // Also becomes the end of the test's name, where gtest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* inject; ///< strace's injection: the call, the signal, which call of that name
    bool restored;      ///< the restored entry already stood under its name
};

// gtest finds this through the namespace of its argument, so it must stay beside the struct;
// without it a failure would show the struct as raw bytes.
void PrintTo(const restore_kill_point& point, std::ostream* out) {
    *out << point.name;
}

class restore_kill_points : public testing::TestWithParam<restore_kill_point> {
protected:
    void SetUp() override {
        // Tracing may be forbidden even where strace is installed, so it is tried out and not
        // merely looked for.
        if (!test::strace_works()) {
            GTEST_SKIP() << "strace is missing or may not trace here; the kill points are untested";
        }
    }
};

TEST_P(restore_kill_points, a_restore_killed_after_its_move_is_told_as_done) {
    const restore_kill_point& point = GetParam();
    const temp_folder program;
    const fs::path jobs_folder = jobs_folder_of(program.path());
    const temp_folder disk;
    fs::create_directories(disk / "copy" / "docs");
    write_file(disk / "copy" / "docs" / "b.txt", "beta");
    fs::create_directories(disk / "chosen" / "src");
    // The target name is already taken, so the restore has to set this folder aside before the
    // copy can stand there.
    write_file(disk / "chosen" / "src" / "mine.txt", "mine");
    const fs::path runner = program / "job_runner";
    const fs::path log = disk / "runner.log";
    // For the first row the option reads "-e inject=renameat2:signal=KILL:when=2": the kill comes
    // at the second renameat2. start_restore is given this path below where the other tests pass
    // the real runner.
    test::trace_runner(runner, log, std::string("-e inject=") + point.inject);
    restore_job job;
    job.id = new_job_id();
    job.copy_path = text_of(disk / "copy");
    // The copy is a plain folder and the entry is the copy itself, so all of it is restored and no
    // extractor is named.
    job.entry = job.copy_path;
    job.target_folder = text_of(disk / "chosen");
    job.name = "src";
    job.replace = true;
    job.aside_name = "src.перед-восстановлением-24.12.2026 10-00";
    ASSERT_FALSE(start_restore(jobs_folder, runner, job));
    // Shows that the kill point was really reached. If the runner no longer made that call as
    // often as the row says, the test would fail here and not pass without a kill.
    ASSERT_TRUE(test::eventually([&] {
        return file_text(log).find("+++ killed by SIGKILL") != std::string::npos;
    })) << file_text(log);
    ASSERT_TRUE(test::eventually(
        [&] { return !platform::description_is_held(restore_path(jobs_folder, job.id)); }));

    // Has to tell from the disk alone how far the runner came, since it was killed before it could
    // finish.
    settle_stopped_restores(jobs_folder);
    const std::optional<restore_result> result = read_restore_result(jobs_folder, job.id);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->succeeded, point.restored) << result->reason;
    const fs::path put = disk / "chosen" / "src";
    // Once the entry stands under its name the restore counts as done, although the runner never
    // got to say so: the result names the new place and where the old folder went.
    if (point.restored) {
        EXPECT_EQ(result->restored_path, text_of(put));
        EXPECT_EQ(result->set_aside_as, job.aside_name);
        EXPECT_EQ(file_text(put / "docs" / "b.txt"), "beta");
        EXPECT_EQ(names_in(disk / "chosen"), (std::vector<std::string>{"src", job.aside_name}));
    } else {
        EXPECT_EQ(result->failure.kind, reason_kind::restore_stopped);
        // Killed before the move, the user's folder must be found under its own name, with nothing
        // left under the aside name or in staging.
        EXPECT_EQ(names_in(disk / "chosen"), std::vector<std::string>{"src"});
        EXPECT_EQ(names_in(put), std::vector<std::string>{"mine.txt"});
    }
    const std::vector<taskstore::journal_record> journaled =
        taskstore::read_journal(program.path());
    // Exactly one record for a finished restore, whichever of the runner and the settling wrote
    // it. Two would tell of two restores, and a stopped one is not recorded as restored.
    EXPECT_EQ(std::count_if(journaled.begin(), journaled.end(),
                            [](const taskstore::journal_record& record) {
                                return record.entry.event ==
                                       taskstore::journal_event::copy_restored;
                            }),
              point.restored ? 1 : 0);
    // Only the result, for the window to read: no temporaries, notes or description.
    EXPECT_EQ(names_in(jobs_folder), std::vector<std::string>{job.id + ".restored"});
}

INSTANTIATE_TEST_SUITE_P(
    runner, restore_kill_points,
    testing::Values(restore_kill_point{"before_the_move", "renameat2:signal=KILL:when=2", false},
                    restore_kill_point{"at_the_staging_removal", "unlinkat:signal=KILL:when=1",
                                       true},
                    restore_kill_point{"at_the_result_rename", "rename:signal=KILL:when=2", true}),
    [](const testing::TestParamInfo<restore_kill_point>& row) {
        // Names each row by its kill point instead of a number, as in
        // "runner/restore_kill_points.a_restore_killed_after_its_move_is_told_as_done/before_the_move".
        return std::string(row.param.name);
    });

} // namespace
} // namespace telmaris::jobs
