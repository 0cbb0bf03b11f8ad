/*
 * Checks how start_item_copies turns one task item into a job for each set destination, and what
 * is left behind when a job does not start. A test hands it an item, a starter and a journal that
 * share one temporary folder, then compares the returned list, the jobs that reached the fake
 * starter, and what the folder holds. The folder has to be made before the starter and the journal
 * that are given its path. A start that throws is journaled as job_not_started, while a refusal
 * ahead of the start is journaled as destination_skipped; both leave an outcome file under the
 * job's id.
 */
#include "taskstore/item_copies.h"
#include "taskstore/last_copies.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace telmaris::taskstore {
namespace {

// Fails to start the jobs whose number (from 0) is in `failing`, as a starter may that cannot
// fork or find its program; the rest start as the fake does.
class failing_starter final : public jobs::job_starter {
public:
    // The base and the inner fake get the same folder, so jobs_folder() asked of this starter
    // names the place where the fake works too. Tests look up outcome files through it.
    failing_starter(const std::filesystem::path& folder, std::vector<int> failing)
        : job_starter(folder), jobs(folder), failing_(std::move(failing)) {}
    void start(const jobs::copy_job& copy) override {
        // The number is taken before the check, so a failed start uses one up as well. With {0}
        // the first call throws, and the second, number 1, goes through to the fake.
        const int number = asked_++;
        if (std::find(failing_.begin(), failing_.end(), number) != failing_.end()) {
            // This text travels on: the test below expects it both as the refusal's English and as
            // the detail of the journal line.
            throw std::runtime_error("cannot start");
        }
        // Reached only by jobs that are not told to fail, so the fake's list holds just the
        // started ones.
        jobs.start(copy);
    }
    // Public because the tests read the fake's own list through it, as starter.jobs.jobs.
    test::fake_job_starter jobs;

private:
    std::vector<int> failing_;
    // Counts calls to start, the failing ones included, over the whole life of the starter.
    int asked_ = 0;
};

// The journal's entries without their times.
std::vector<journal_entry> journaled(const std::filesystem::path& folder) {
    std::vector<journal_entry> entries;
    for (const journal_record& record : read_journal(folder)) {
        entries.push_back(record.entry);
    }
    return entries;
}

// One folder is written without a closing slash and the other with it. The paths expected from
// them, "/b1/Docs" and "/b2/Docs", show that the slash is neither missing nor doubled.
task_item two_destinations() {
    task_item made = test::item("/home/u/Docs", 2, "/b1");
    made.dest2 = "/b2/";
    return made;
}

TEST(start_item_copies, a_destination_that_cannot_start_does_not_stop_the_next) {
    const test::temp_folder folder;
    failing_starter starter(folder.path(), {0});
    const test::fake_clock clock({2021, 4, 8}, "9:00:00");
    // The 4 beside the origin is the item's number: it comes back as job.item and stands in the
    // journal line.
    const std::vector<started_copy> started = start_item_copies(
        two_destinations(), {jobs::job_origin::monitor, 4}, "rar", {2021, 4, 8},
        platform::platform_profile::posix, starter, run_journal(folder.path(), clock));
    // A failed start keeps its place in the list, so index 0 is still destination 1. ASSERT ends
    // the test here if the size is wrong, before the indexing below could run past the end.
    ASSERT_EQ(started.size(), 2U);
    EXPECT_EQ(started[0].job.destination, 1);
    EXPECT_EQ(started[0].job.copy_path, "/b1/Docs");
    EXPECT_FALSE(started[0].started);
    EXPECT_EQ(started[1].job.destination, 2);
    EXPECT_EQ(started[1].job.copy_path, "/b2/Docs");
    EXPECT_EQ(started[1].job.item, 4);
    EXPECT_TRUE(started[1].started);
    ASSERT_EQ(starter.jobs.jobs.size(), 1U);
    EXPECT_EQ(starter.jobs.jobs[0].job.copy_path, "/b2/Docs");
    // The one that could not start is not silent: its outcome says so.
    EXPECT_EQ(jobs::parse_outcome(platform::read_text_file(
                                      jobs::outcome_path(starter.jobs_folder(), started[0].job.id))
                                      .text)
                  ->state,
              jobs::job_state::not_started);
    EXPECT_EQ(started[0].refusal.english, "cannot start");
    // The whole journal is compared, so this also shows that the job which did start adds no line
    // at this point.
    EXPECT_EQ(journaled(folder.path()),
              (std::vector<journal_entry>{{journal_event::job_not_started, 4, 1, "/home/u/Docs",
                                           "/b1/Docs", "cannot start"}}));
}

TEST(start_item_copies, only_set_destinations_are_started) {
    const test::temp_folder folder;
    failing_starter starter(folder.path(), {});
    const test::fake_clock clock({2021, 4, 8}, "9:00:00");
    task_item second_only = two_destinations();
    // With the first folder empty, the second must still be called destination 2 and not move up
    // to 1.
    second_only.dest1.clear();
    // The three items have only the first folder, only the second, and none. The last expects an
    // empty list: no destination is no error, just nothing to start.
    for (const auto& [item, expected] :
         {std::pair{test::item("/home/u/Docs", 2, "/b1"), std::vector<int>{1}},
          std::pair{second_only, std::vector<int>{2}},
          std::pair{test::item("/home/u/Docs", 2), std::vector<int>{}}}) {
        std::vector<int> destinations;
        for (const started_copy& copy : start_item_copies(
                 item, {jobs::job_origin::run_now, 0}, "rar", {2021, 4, 8},
                 platform::platform_profile::posix, starter, run_journal(folder.path(), clock))) {
            destinations.push_back(copy.job.destination);
            EXPECT_EQ(copy.job.origin, jobs::job_origin::run_now);
        }
        EXPECT_EQ(destinations, expected) << item.dest1 << " | " << item.dest2;
    }
}

TEST(start_item_copies, a_refused_copy_is_not_started_and_its_outcome_says_why) {
    const test::temp_folder folder;
    test::fake_job_starter starter(folder.path());
    const test::fake_clock clock({2021, 4, 8}, "9:00:00");
    // The return type has to be spelled out: one branch returns a reason and the other nullopt,
    // from which the compiler could not deduce a single type. A reason refuses the job, nullopt
    // lets it pass.
    const auto refuse_first = [](const jobs::copy_job& job) -> std::optional<jobs::failure_reason> {
        if (job.destination == 1) {
            return jobs::unknown_reason("shared path");
        }
        return std::nullopt;
    };
    const std::vector<started_copy> started =
        start_item_copies(two_destinations(), {jobs::job_origin::monitor, 1}, "rar", {2021, 4, 8},
                          platform::platform_profile::posix, starter,
                          run_journal(folder.path(), clock), refuse_first);
    ASSERT_EQ(started.size(), 2U);
    EXPECT_FALSE(started[0].started);
    // The refused job never gets as far as the starter, unlike one whose start throws.
    ASSERT_EQ(starter.jobs.size(), 1U);
    EXPECT_EQ(starter.jobs[0].job.destination, 2);
    // The outcome is looked up by the refused job's id, so a job gets its id even when it is not
    // started.
    const std::string outcome =
        test::file_text(jobs::outcome_path(starter.jobs_folder(), started[0].job.id));
    EXPECT_NE(outcome.find("state=not_started"), std::string::npos) << outcome;
    EXPECT_NE(outcome.find("reason=shared path"), std::string::npos) << outcome;
    // The detail is the bare English here, since an unknown reason puts no kind or fields before
    // it.
    EXPECT_EQ(journaled(folder.path()),
              (std::vector<journal_entry>{{journal_event::destination_skipped, 1, 1, "/home/u/Docs",
                                           "/b1/Docs", "shared path"}}));
}

// A relative source or destination could reach a program as one of its switches ("-sdel" is the
// archiver's "delete the files once archived"): the copy is refused before any command is formed.
TEST(start_item_copies, a_path_that_is_not_absolute_is_refused_before_any_command) {
    // Both rows are judged by destination 2. jobs_started tells how far the refusal reaches: a bad
    // source stops both destinations, so 0 start, while a bad second folder leaves destination 1
    // to start, so 1 does.
    struct path_case {
        const char* source;
        const char* dest2;
        const char* reason;
        const char* detail;
        std::size_t jobs_started;
    };
    const path_case cases[] = {
        {"-sdel", "/b2", "the source -sdel is not an absolute path",
         "source-not-absolute source=\"-sdel\": the source -sdel is not an absolute path", 0},
        {"/home/u/Docs", "-r", "the destination folder -r is not an absolute path",
         "destination-not-absolute folder=\"-r\": the destination folder -r is not an absolute "
         "path",
         1},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.reason);
        const test::temp_folder folder;
        test::fake_job_starter starter(folder.path());
        const test::fake_clock clock({2021, 4, 8}, "9:00:00");
        task_item made = test::item(c.source, 1, "/b1");
        made.arc_on1 = 1;
        // Destination 1 is given an archiver command, so the row with the good source still has
        // one job that can start beside the refused one.
        made.arc_cmd1 = "7zz a";
        made.dest2 = c.dest2;
        const std::vector<started_copy> started = start_item_copies(
            made, {jobs::job_origin::monitor, 3}, "rar", {2021, 4, 8},
            platform::platform_profile::posix, starter, run_journal(folder.path(), clock));
        ASSERT_EQ(started.size(), 2U);
        // The last of the two is destination 2, which is refused in both rows.
        const started_copy& refused = started.back();
        EXPECT_FALSE(refused.started);
        EXPECT_EQ(refused.refusal.english, c.reason);
        // No command may exist in a refused job, since it is as part of a command that "-sdel" or
        // "-r" would be read as a switch.
        EXPECT_TRUE(refused.job.commands.empty());
        const std::string outcome =
            test::file_text(jobs::outcome_path(starter.jobs_folder(), refused.job.id));
        EXPECT_NE(outcome.find("state=not_started"), std::string::npos) << outcome;
        EXPECT_NE(outcome.find(std::string("reason=") + c.reason), std::string::npos) << outcome;
        // Only the last line is compared, as the bad source may have been journaled for
        // destination 1 before it. The copy path is empty here, while a job refused by the
        // caller's check, as in the test above, still names its path.
        EXPECT_EQ(
            journaled(folder.path()).back(),
            (journal_entry{journal_event::destination_skipped, 3, 2, c.source, "", c.detail}));
        EXPECT_EQ(starter.jobs.size(), c.jobs_started);
    }
}

} // namespace
} // namespace telmaris::taskstore
