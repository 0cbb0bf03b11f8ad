// A running copy's progress file and a stop asked for it, through the real job runner.
#include "jobs/job_files.h"
#include "jobs/job_progress.h"
#include "taskstore/copy_commands.h"
#include "taskstore/run_journal.h"
#include "tests/jobs/real_run_support.h"
#include "tests/jobs/waiting_command.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <thread>
#include <utility>

namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using test::eventually;
using test::file_text;
using test::temp_folder;
using test::write_file;

// A fixed day, so that no name built here depends on when the test runs.
constexpr taskstore::calendar_date today{2021, 4, 8};

// What the test itself counted while making the tree, to hold against the totals the runner
// reports.
struct tree_totals {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

// Files of many sizes in a few folders, so that files and bytes rise apart.
tree_totals make_tree(const fs::path& root, int files) {
    tree_totals totals;
    for (int i = 0; i < files; ++i) {
        // Files go round 17 folders, so file 17 lands in "folder 0" (17 % 17 = 0). The link "to a
        // file" in add_links relies on that and needs a tree of at least 18 files.
        const fs::path folder = root / ("folder " + std::to_string(i % 17));
        fs::create_directories(folder);
        // Sizes run from 0 to 299 bytes and start over, so files 0 and 300 are empty and raise the
        // file count without the byte count. 3000 files make ten rounds of 44850 bytes, 448500 in
        // all.
        const std::string text(static_cast<std::size_t>(i % 300), 'x');
        write_file(folder / ("file " + std::to_string(i) + ".txt"), text);
        ++totals.files;
        totals.bytes += static_cast<std::int64_t>(text.size());
    }
    return totals;
}

// Links in the tree, each a file of no bytes wherever it leads; Windows' copy would follow them.
void add_links(const fs::path& root, tree_totals& totals) {
    // Returning before anything is counted keeps the totals right for a tree without links.
    if (platform::native_profile() != platform::platform_profile::posix) {
        return;
    }
    for (const auto& [name, target] :
         {std::pair{"to a file", "file 17.txt"}, std::pair{"to a folder", "../folder 1"},
          std::pair{"to nothing", "nowhere"}}) {
        // The target is stored as text and resolved from the link's own folder, which is why
        // "../folder 1" leads to the neighbour of "folder 0". Creating a link does not check its
        // target, so "nowhere" makes a dangling one.
        fs::create_symlink(target, root / "folder 0" / name);
        // Only the file count grows: 3000 files and three links must be reported as 3003 files
        // with unchanged bytes.
        ++totals.files;
    }
}

// The item's real copy of a folder to destination 1, its folder made first.
copy_job folder_job(const fs::path& source, const fs::path& dest) {
    taskstore::task_item item;
    item.source = platform::path_text(source);
    item.kind = 2;
    item.dest1 = platform::path_text(dest);
    // The number 1 picks the destination set as dest1 just above.
    std::optional<copy_job> job = taskstore::build_copy_commands(
        item, 1, "rar", today, platform::native_profile(), new_job_id());
    fs::create_directories(dest);
    // If no job could be built, value() throws and the test fails here instead of running an empty
    // job.
    return job.value();
}

// Names of unfinished copies still standing in the destination; the list is empty when the runner
// has cleaned up after itself.
std::vector<std::string> staging_left(const fs::path& dest) {
    std::vector<std::string> left;
    for (const std::string& name : test::names_in(dest)) {
        if (is_staging_name(name)) {
            left.push_back(name);
        }
    }
    return left;
}

TEST(copy_progress, readings_rise_to_the_source_s_totals_and_go_with_the_job) {
    const temp_folder folder;
    tree_totals totals = make_tree(folder / "Docs", 3000);
    add_links(folder / "Docs", totals);
    copy_job job = folder_job(folder / "Docs", folder / "backup");
    // Held after the copy until the test has seen the last reading.
    job.commands.push_back(test::waiting_command(folder / "go"));
    system_job_starter starter(folder / "program");
    starter.start(job);

    std::vector<job_progress> readings;
    // Polls until the last reading equals the totals. A missing reading is skipped, and a reading
    // equal to the one before it is not stored, so the list holds the changes in the order they
    // were seen.
    const bool complete = eventually([&] {
        const std::optional<job_progress> reading = read_progress(starter.jobs_folder(), job.id);
        if (reading && (readings.empty() || !(*reading == readings.back()))) {
            readings.push_back(*reading);
        }
        // The check for an empty list must come first, since back() on an empty vector is
        // undefined.
        return !readings.empty() && readings.back().files_done == totals.files &&
               readings.back().bytes_done == totals.bytes;
    });
    // The go file is written before anything is asserted. Otherwise a failed check would leave the
    // test with the job's last command still waiting.
    write_file(folder / "go", "");
    ASSERT_EQ(test::wait_for(starter.jobs_folder(), job.id), job_state::succeeded);
    ASSERT_TRUE(complete) << "the readings never reached the totals";

    for (std::size_t i = 0; i < readings.size(); ++i) {
        SCOPED_TRACE("reading " + std::to_string(i));
        // The totals have to be complete in the first reading already and stay the same; only the
        // done counts may grow.
        EXPECT_EQ(readings[i].files_total, totals.files);
        EXPECT_EQ(readings[i].bytes_total, totals.bytes);
        EXPECT_GT(readings[i].started, 0);
        EXPECT_GE(readings[i].updated, readings[i].started);
        if (i > 0) {
            EXPECT_GE(readings[i].files_done, readings[i - 1].files_done);
            EXPECT_GE(readings[i].bytes_done, readings[i - 1].bytes_done);
            EXPECT_GE(readings[i].updated, readings[i - 1].updated);
        }
    }
    // The outcome can be seen before the description is gone, so the folder is listed only after
    // waiting for that.
    EXPECT_TRUE(
        eventually([&] { return !fs::exists(description_path(starter.jobs_folder(), job.id)); }));
    // Of the job's own files only the outcome may stay; a progress file left behind would show up
    // as a second name.
    const std::vector<std::string> left{job.id + ".outcome"};
    EXPECT_EQ(test::names_in(starter.jobs_folder()), left);
}

// A stop while the command runs: nothing new stands, the older copy is whole, and the outcome and
// the journal say it was stopped.
TEST(copy_progress, a_stopped_copy_leaves_no_staging_and_the_older_copy_whole) {
    struct stop_case {
        const char* name;
        copy_kind kind;
    };
    for (const stop_case& c : {stop_case{"a folder copy", copy_kind::folder},
                               stop_case{"an archive", copy_kind::archive}}) {
        SCOPED_TRACE(c.name);
        const temp_folder folder;
        make_tree(folder / "Docs", 200);
        copy_job job = folder_job(folder / "Docs", folder / "backup");
        const bool archive = c.kind == copy_kind::archive;
        if (archive) {
            // The archiver's stand-in never gets done by itself.
            job.kind = copy_kind::archive;
            // Name and path are extended together, because folder_job built both without an ending
            // and they must go on naming the same copy.
            job.final_name += ".7z";
            job.copy_path += ".7z";
            job.commands = {test::waiting_command(folder / "never")};
        } else {
            // The real copy commands come first and the waiting one last, so the job cannot finish
            // by itself. Nothing creates "never", which leaves the stop as its only way to end.
            job.commands.push_back(test::waiting_command(folder / "never"));
        }
        // The older copy stands exactly where the new one would go, so a swap made in spite of the
        // stop would destroy it.
        const fs::path older = fs::path(platform::to_path(job.copy_path));
        if (archive) {
            write_file(older, "the older archive");
        } else {
            fs::create_directories(older);
            write_file(older / "kept.txt", "the older copy");
        }
        system_job_starter starter(folder / "program");
        starter.start(job);
        std::optional<job_progress> reading;
        // The first reading shows that the runner is at work, so the stop below reaches a running
        // job. The lambda assigns and tests at once, which keeps the reading for the checks that
        // follow.
        ASSERT_TRUE(eventually([&] {
            return (reading = read_progress(starter.jobs_folder(), job.id));
        })) << "the job never started";
        EXPECT_EQ(reading->archive, archive);
        EXPECT_EQ(reading->files_total, 200);
        ASSERT_TRUE(request_stop(starter.jobs_folder(), job.id));

        // The outcome is fetched by polling, because the runner needs time to notice the stop. If
        // it never comes, the optional stays empty and the assertion below ends the test.
        const std::optional<job_outcome> outcome = [&] {
            std::optional<job_outcome> ended;
            eventually([&] { return (ended = test::outcome_of(starter.jobs_folder(), job.id)); });
            return ended;
        }();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->state, job_state::stopped) << outcome->reason.english;
        EXPECT_TRUE(staging_left(folder / "backup").empty());
        // One name in the destination means that the older copy is all there is: no new copy and
        // no leftover beside it.
        EXPECT_EQ(test::names_in(folder / "backup").size(), 1U);
        EXPECT_EQ(file_text(archive ? older : older / "kept.txt"),
                  archive ? "the older archive" : "the older copy");
        if (!archive) {
            // Only kept.txt may be inside; a larger number would mean that files of the new copy
            // were merged into the old one.
            EXPECT_EQ(test::names_in(older).size(), 1U) << "the older copy was changed";
        }
        EXPECT_TRUE(eventually(
            [&] { return !fs::exists(description_path(starter.jobs_folder(), job.id)); }));
        EXPECT_FALSE(fs::exists(stop_path(starter.jobs_folder(), job.id)));
        EXPECT_FALSE(fs::exists(progress_path(starter.jobs_folder(), job.id)));
        const std::string journal = file_text(folder / "program" / taskstore::journal_file_name);
        // The tabs on both sides make this match a whole field of a journal line and not a part of
        // some longer text. A stop must also not be journaled as a failure.
        EXPECT_NE(journal.find("\tjob-stopped\t"), std::string::npos) << journal;
        EXPECT_EQ(journal.find("job-failed"), std::string::npos) << journal;
    }
}

// What else may stand at a job's progress file: read by both windows every second, none of it is
// taken for a reading, and none is read whole. A link is made where the system lets the test.
TEST(copy_progress, only_a_small_file_of_its_own_is_read_as_a_reading) {
    const temp_folder folder;
    const fs::path jobs = folder / "jobs";
    fs::create_directories(jobs);
    // The text elsewhere is a valid reading, so if the link to it were followed the row would give
    // a value and fail.
    const std::string reading = progress_text({1, 2, 3, 4, 5, 6, false});
    write_file(folder / "elsewhere", reading);
    struct planted_case {
        const char* name;
        /// False where the system will not let the test make what the row plants.
        bool (*plant)(const fs::path& progress, const fs::path& elsewhere);
        // What read_progress must give for the planted file; nullopt means it was not taken as a
        // reading.
        std::optional<job_progress> read;
    };
    const planted_case cases[] = {
        {"the runner's own reading",
         [](const fs::path& progress, const fs::path&) {
             write_file(progress, progress_text({1, 2, 3, 4, 5, 6, false}));
             return true;
         },
         job_progress{1, 2, 3, 4, 5, 6, false}},
        {"a reading padded past any reading's size",
         [](const fs::path& progress, const fs::path&) {
             // The text starts with a complete, valid reading and grows by 1 << 20 = 1048576
             // padding characters. A reader that looked only at the beginning would accept it; the
             // size has to rule it out.
             write_file(progress, progress_text({1, 2, 3, 4, 5, 6, false}) +
                                      "padding=" + std::string(1 << 20, 'x') + "\n");
             return true;
         },
         std::nullopt},
        {"a link to a reading elsewhere",
         [](const fs::path& progress, const fs::path& elsewhere) {
             std::error_code unsupported;
             // The error_code overload does not throw where links are not allowed; the row then
             // returns false and is skipped.
             fs::create_symlink(elsewhere, progress, unsupported);
             return !unsupported;
         },
         std::nullopt},
        {"a link to a device that never ends",
         [](const fs::path& progress, const fs::path&) {
             std::error_code unsupported;
             fs::create_symlink("/dev/zero", progress, unsupported);
             // A link can be made to a target that does not exist, so the device is checked as
             // well. Without it the row would prove nothing.
             return !unsupported && fs::exists("/dev/zero");
         },
         std::nullopt},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        // Each row gets its own id, "1" to "4", and so its own progress file that no earlier row
        // has touched.
        const std::string id = std::to_string(k + 1);
        if (cases[k].plant(progress_path(jobs, id), folder / "elsewhere")) {
            EXPECT_EQ(read_progress(jobs, id), cases[k].read);
        }
    }
    // Reading must not have written through the planted link either.
    EXPECT_EQ(file_text(folder / "elsewhere"), reading);
}

} // namespace
} // namespace telmaris::jobs
