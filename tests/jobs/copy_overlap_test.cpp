// A copy that would be its own source, lie in it or hold it: refused in words, and by the real
// job runner whatever its description says.
#include "jobs/copy_overlap.h"
#include "platform/file_ops.h"
#include "taskstore/copy_commands.h"
#include "tests/jobs/real_run_support.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using platform::native_profile;
using platform::path_text;

TEST(copy_overlap, a_copy_refusal_names_both_paths) {
    const test::temp_folder folder;
    fs::create_directories(folder / "x" / "docs");
    copy_job job;
    job.source = path_text(folder / "x" / "docs");
    job.destination_folder = path_text(folder / "x");
    job.final_name = "docs";
    const std::string copy = path_text(folder / "x" / "docs");
    EXPECT_EQ(
        copy_overlap_refusal(job),
        (failure_reason{reason_kind::copy_overlaps_source,
                        {{"copy", copy}, {"source", job.source}, {"way", "same"}},
                        "the copy path " + copy + " is the source " + job.source + " itself"}));
    job.destination_folder = job.source;
    const std::string inside = path_text(folder / "x" / "docs" / "docs");
    EXPECT_EQ(
        copy_overlap_refusal(job),
        (failure_reason{reason_kind::copy_overlaps_source,
                        {{"copy", inside}, {"source", job.source}, {"way", "inside"}},
                        "the copy path " + inside + " lies inside the source " + job.source}));
    job.final_name = "docs_24.12.2026";
    job.destination_folder = path_text(folder / "x");
    EXPECT_EQ(copy_overlap_refusal(job), std::nullopt);
}

// A description that reached the runner however it was made: the runner checks again before it
// makes or swaps anything, and the source stays as it was.
TEST(copy_overlap, the_job_runner_refuses_a_copy_onto_its_own_source) {
    const test::temp_folder folder;
    fs::create_directories(folder / "x" / "docs");
    test::write_file(folder / "x" / "docs" / "a.txt", "a");
    taskstore::task_item item;
    item.source = path_text(folder / "x" / "docs");
    item.kind = 2;
    item.dest1 = path_text(folder / "x");
    const std::optional<copy_job> job = taskstore::build_copy_commands(
        item, 1, "rar", {2026, 12, 24}, native_profile(), new_job_id());
    ASSERT_TRUE(job);
    const job_outcome outcome = test::run_job(*job, folder / "program");
    EXPECT_EQ(outcome.state, job_state::failed);
    EXPECT_EQ(outcome.reason.english,
              "the copy path " + item.source + " is the source " + item.source + " itself");
    EXPECT_EQ(test::names_in(folder / "x"), std::vector<std::string>{"docs"});
    EXPECT_EQ(test::names_in(folder / "x" / "docs"), std::vector<std::string>{"a.txt"});
}

} // namespace
} // namespace telmaris::jobs
