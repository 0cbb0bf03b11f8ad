// Jobs whose runner died, settled by what it left in the jobs folder and on the disk; credited
// outcomes retired; and the real job runner refusing a copy that would land anywhere but directly
// in its destination.
#include "jobs/job_files.h"
#include "jobs/running_jobs.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "tests/jobs/real_run_support.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using platform::entry_identity;
using platform::native_profile;
using platform::path_separator;
using platform::path_text;
using test::names_in;
using test::temp_folder;
using test::write_file;

// A copy job into `folder`'s dest, its description written and let go as a killed runner's is.
struct abandoned_job {
    explicit abandoned_job(const temp_folder& folder)
        : dest(folder / "dest"), jobs(folder / "program" / "jobs") {
        fs::create_directories(dest);
        fs::create_directories(jobs);
        job.id = new_job_id();
        job.destination = 1;
        job.source = path_text(folder / "src");
        job.destination_folder = path_text(dest);
        job.final_name = "copy";
        job.copy_path = path_text(dest / "copy");
        // The returned holder is a temporary that ends with this statement: the description stays
        // on the disk, but nobody holds it any more.
        EXPECT_TRUE(hold_description(jobs, job));
        fs::create_directory(dest / job.staging_name());
        write_file(dest / job.staging_name() / "a.txt", "a");
    }

    /// The note a runner writes just before its rename, naming the staged folder.
    void note_renaming() const {
        renaming_note note;
        note.outcome.job = job;
        note.outcome.state = job_state::succeeded;
        note.outcome.started = 100;
        note.outcome.ended = 160;
        // Identifies the staged folder by what it is and not by its name, so it can be recognised
        // once it is called "copy". It has to be read before rename(), after which nothing stands
        // under the staging name.
        note.staged_entry = entry_identity(dest / job.staging_name()).value_or("");
        ASSERT_TRUE(write_renaming_note(jobs, note));
    }

    void rename() const { fs::rename(dest / job.staging_name(), dest / "copy"); }

    fs::path dest;
    fs::path jobs;
    copy_job job;
};

TEST(settle_abandoned_jobs, a_dead_runner_s_job_is_settled_by_what_it_left) {
    struct settle_case {
        const char* name;
        void (*left)(const abandoned_job&);
        std::vector<job_state> settled;
    };
    // Each case leaves the disk as a runner killed at a different moment would. Success needs two
    // things to agree: a note of this very job, and a "copy" folder that is the one the note
    // identifies.
    const settle_case cases[] = {
        {"killed before its note", [](const abandoned_job&) {}, {job_state::failed}},
        {"killed between its note and its rename",
         [](const abandoned_job& a) {
             a.note_renaming();
             // A folder named "copy" is there, but it is not the staged one. Going by the name
             // alone would credit a copy that was never put in place.
             fs::create_directory(a.dest / "copy"); // the old copy, date off
         },
         {job_state::failed}},
        {"killed after its rename",
         [](const abandoned_job& a) {
             a.note_renaming();
             a.rename();
         },
         {job_state::succeeded}},
        {"a note of another job's copy",
         [](const abandoned_job& a) {
             abandoned_job other = a;
             // The note keeps the job's id and the right folder identity and only the item
             // differs, so it is the comparison of jobs that rejects it.
             other.job.item = a.job.item + 1;
             renaming_note note;
             note.outcome.job = other.job;
             note.outcome.state = job_state::succeeded;
             // Read while the staging folder still has its name; the rename comes last.
             note.staged_entry = entry_identity(a.dest / a.job.staging_name()).value_or("");
             ASSERT_TRUE(write_renaming_note(a.jobs, note));
             a.rename();
         },
         {job_state::failed}},
        {"killed after its outcome was credited",
         [](const abandoned_job& a) {
             // Everything a successful job leaves is here, the note and the renamed folder
             // included. The retired outcome alone keeps it from being credited a second time.
             a.note_renaming();
             a.rename();
             job_outcome outcome;
             outcome.job = a.job;
             outcome.state = job_state::succeeded;
             ASSERT_TRUE(write_outcome(a.jobs, outcome));
             retire_outcome(a.jobs, a.job.id);
         },
         {}},
    };
    for (const settle_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since the listing below has to show this case's files and no
        // others.
        const temp_folder folder;
        const abandoned_job abandoned(folder);
        c.left(abandoned);

        std::vector<job_state> states;
        for (const job_outcome& outcome : settle_abandoned_jobs(abandoned.jobs)) {
            states.push_back(outcome.state);
            EXPECT_EQ(outcome.job, abandoned.job);
            if (outcome.state == job_state::succeeded) {
                // 160 is the end time written in the note. A success built afresh at settling
                // would carry another time.
                EXPECT_EQ(outcome.ended, 160) << "the outcome is the one the runner noted";
            } else {
                EXPECT_EQ(outcome.reason.english,
                          "the job runner was stopped before the copy was done");
            }
        }
        EXPECT_EQ(states, c.settled);
        // Only an outcome to be credited is left; the next look finds nothing to settle.
        const std::vector<std::string> left =
            c.settled.empty() ? std::vector<std::string>{}
                              : std::vector<std::string>{abandoned.job.id + ".outcome"};
        // For a job that gets an outcome, its description and its note are gone and only the
        // outcome stays. For the credited one nothing stays, its credited mark included.
        EXPECT_EQ(names_in(abandoned.jobs), left);
        EXPECT_TRUE(settle_abandoned_jobs(abandoned.jobs).empty());
    }
}

TEST(settle_abandoned_jobs, leaves_a_running_job_alone_and_sweeps_what_no_job_owns) {
    const temp_folder folder;
    const fs::path jobs = folder / "jobs";
    fs::create_directories(jobs);
    copy_job running;
    running.id = new_job_id();
    running.destination_folder = path_text(folder.path());
    running.final_name = "copy";
    running.copy_path = path_text(folder / "copy");
    // Kept in a variable, unlike in abandoned_job: while it lives the job counts as running, so it
    // has to last until after settling.
    const std::unique_ptr<platform::held_description> held = hold_description(jobs, running);
    ASSERT_TRUE(held);
    job_outcome credited;
    credited.job = running;
    credited.state = job_state::succeeded;
    ASSERT_TRUE(write_outcome(jobs, credited));
    // The description is there, so the outcome is not deleted but kept as a .credited file.
    retire_outcome(jobs, running.id);
    write_file(renaming_path(jobs, running.id), "telmaris renaming 1\r\n");
    // These two belong to ids with no description. They are of the same kinds as the running job's
    // files, so what decides between sweeping and keeping is the job and not the sort of file.
    write_file(credited_path(jobs, "0001-gone"), "");
    write_file(renaming_path(jobs, "0002-gone"), "");

    EXPECT_TRUE(settle_abandoned_jobs(jobs).empty());
    EXPECT_EQ(names_in(jobs),
              (std::vector<std::string>{running.id + ".credited", running.id + ".job",
                                        running.id + ".renaming"}));
}

TEST(retire_outcome, keeps_a_credited_outcome_only_while_its_description_is_there) {
    const temp_folder folder;
    for (const bool described : {true, false}) {
        SCOPED_TRACE(described ? "described" : "without a description");
        const fs::path jobs = folder / (described ? "described" : "bare");
        fs::create_directories(jobs);
        job_outcome outcome;
        outcome.job.id = new_job_id();
        outcome.state = job_state::succeeded;
        ASSERT_TRUE(write_outcome(jobs, outcome));
        if (described) {
            // An empty file will do: that the description is there counts here, not what it says.
            write_file(description_path(jobs, outcome.job.id), "");
        }
        retire_outcome(jobs, outcome.job.id);
        // While the description is there, the credited mark tells a later settling that this job
        // has been counted. Without one nothing is left to settle, and the mark would serve no
        // one.
        EXPECT_EQ(names_in(jobs), described
                                      ? (std::vector<std::string>{outcome.job.id + ".credited",
                                                                  outcome.job.id + ".job"})
                                      : std::vector<std::string>{});
    }
}

// A job with no command at all would still give its staging folder the final name: a name that
// leads anywhere else must be refused before anything is made.
TEST(job_runner, refuses_a_copy_that_would_not_land_directly_in_its_destination) {
    struct placement_case {
        const char* name;
        std::string final_name;
        std::string copy_path; ///< under the destination folder, else the final name joined to it
        const char* reason;
    };
    const std::string separator(1, path_separator(native_profile()));
    // In all but the last case the recorded path is built from the same final name, so the name
    // itself is what gets refused. The last has a plain name but records elsewhere/copy under the
    // test's folder, not dest/copy.
    const placement_case cases[] = {
        {"a step up", "..", {}, "is not one plain name"},
        {"out of the destination", ".." + separator + "escaped", {}, "is not one plain name"},
        {"into a folder below", "sub/copy", {}, "is not one plain name"},
        {"into a folder below by the system's separator",
         "sub" + separator + "copy",
         {},
         "is not one plain name"},
        {"the folder itself", ".", {}, "is not one plain name"},
        {"no name", "", {}, "is not one plain name"},
        {"a line end", "co\npy", {}, "is not one plain name"},
        {"another path recorded", "copy", "elsewhere", "is not its name in the destination"},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.name);
        const temp_folder folder;
        const fs::path dest = folder / "dest";
        // With `sub` really there, sub/copy is a place a rename could reach, so the refusal cannot
        // be put down to a missing folder.
        fs::create_directories(dest / "sub");
        copy_job job;
        job.id = new_job_id();
        job.destination_folder = path_text(dest);
        job.final_name = c.final_name;
        // Joined as text and not with the path operator, so the final name goes in exactly as
        // given, the empty one too.
        job.copy_path =
            path_text(c.copy_path.empty() ? dest : folder / c.copy_path) + separator + c.final_name;
        const job_outcome outcome = test::run_job(job, folder / "program");
        // not_started sets a refusal apart from a copy that began and failed.
        EXPECT_EQ(outcome.state, job_state::not_started);
        EXPECT_NE(outcome.reason.english.find(c.reason), std::string::npos)
            << outcome.reason.english;
        // The step up would put "escaped" into this folder, next to dest; `program` is there as
        // the folder handed to run_job. The two checks below do the same for a staging folder in
        // dest and a copy in sub.
        EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"dest", "program"}));
        EXPECT_EQ(names_in(dest), std::vector<std::string>{"sub"});
        EXPECT_TRUE(fs::is_empty(dest / "sub"));
    }
}

} // namespace
} // namespace telmaris::jobs
