// Old copies leave the tick at once: set aside under a deleting name and handed to a deletion
// that runs in the background, finished at the next start when it was stopped.
#include "jobs/deletion_job.h"
#include "jobs/job_files.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "tests/monitor/engine_fixture.h"
#include "tests/support/files.h"

namespace telmaris::monitor {
namespace {

namespace fs = std::filesystem;

class engine_deletion_test : public engine_fixture {};

TEST_F(engine_deletion_test, a_rotated_copy_is_set_aside_whole_and_deleted_in_the_background) {
    add_daily_item(1);
    engine runner = loaded_engine();
    const std::string old_copy = on_disk("b1/docs_08.04.2021");
    run_day(runner, 0);
    run_day(runner, 1);

    EXPECT_FALSE(fs::exists(old_copy));
    EXPECT_EQ(ledger_paths(), std::vector<std::string>{on_disk("b1/docs_09.04.2021")});
    ASSERT_EQ(starter.deletions.size(), 1U) << "the old copy was not handed to a deletion";
    const jobs::deletion_job& deletion = starter.deletions.front();
    EXPECT_EQ(deletion.folder, on_disk("b1"));
    EXPECT_TRUE(jobs::is_deleting_name(deletion.name));
    // The tick renamed it and no more: every file is still there for the deletion to remove.
    EXPECT_EQ(test::file_text(disk / "b1" / deletion.name / "a.txt"), "a");
    EXPECT_EQ(test::file_text(disk / "b1" / deletion.name / "sub" / "b.txt"), "b");
}

TEST_F(engine_deletion_test, the_start_finishes_deletions_a_kill_stopped) {
    add_daily_item(1);
    const fs::path jobs = jobs::jobs_folder_of(folder.path());
    fs::create_directories(jobs);
    fs::create_directories(disk / "b1" / ".telmaris-deleting-1-unhanded" / "sub");
    fs::create_directories(disk / "b1" / ".telmaris-deleting-2-described");
    fs::create_directories(disk / "b1" / "docs_07.04.2021");
    const jobs::deletion_job described{"2-described", on_disk("b1"),
                                       ".telmaris-deleting-2-described"};
    test::write_file(jobs::deletion_path(jobs, described.id), jobs::deletion_text(described));

    engine runner = loaded_engine();
    const std::vector<jobs::deletion_job> expected = {
        described, {"1-unhanded", on_disk("b1"), ".telmaris-deleting-1-unhanded"}};
    EXPECT_EQ(starter.deletions, expected);
    EXPECT_TRUE(fs::exists(disk / "b1" / "docs_07.04.2021")) << "not of our deleting pattern";
}

// A remote copy is set aside by the runner itself, so its description names the copy's own name:
// one planted there must name an old copy the ledger no longer keeps, or nothing is started.
TEST_F(engine_deletion_test, a_stopped_remote_deletion_is_started_again_only_for_an_old_copy) {
    add_daily_item(1).dest1 = "rclone:nas:backups";
    const fs::path jobs = jobs::jobs_folder_of(folder.path());
    fs::create_directories(jobs);
    ASSERT_TRUE(
        taskstore::write_ledger(folder.path(), {{1, 1, "rclone:nas:backups/docs_09.04.2021"}}));
    const struct {
        const char* copy;
        bool started;
    } cases[] = {
        {"docs_07.04.2021", true},
        {"", true},
        {"docs_09.04.2021", false},
        {"photos_07.04.2021", false},
    };
    std::vector<jobs::deletion_job> expected;
    int k = 0;
    for (const auto& c : cases) {
        jobs::deletion_job deletion{
            std::to_string(++k) + "-stopped", "rclone:nas:backups", {}, c.copy};
        deletion.name = ".telmaris-deleting-" + deletion.id;
        test::write_file(jobs::deletion_path(jobs, deletion.id), jobs::deletion_text(deletion));
        if (c.started) {
            expected.push_back(deletion);
        }
    }
    engine runner = loaded_engine();
    EXPECT_EQ(starter.deletions, expected);
    int refused = 0;
    for (const taskstore::journal_record& record : taskstore::read_journal(folder.path())) {
        refused += record.entry.event == taskstore::journal_event::job_file_refused ? 1 : 0;
    }
    EXPECT_EQ(refused, 2);
}

} // namespace
} // namespace telmaris::monitor
