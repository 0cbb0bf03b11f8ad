// A credit a kill cut short is settled at the next start from its intent log: undone when its
// ledger was not written, its outcomes left to be credited again; otherwise finished, settings.ini
// given what the credit made of it unless somebody changed it since, the outcomes removed.
#include "jobs/job_files.h"
#include "monitor/intent_log.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/task_file_names.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace telmaris::monitor {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::write_file;

struct interrupted_case {
    const char* name;
    std::optional<std::string> ledger_before; ///< as the credit read it; nothing: no file
    std::optional<std::string> ledger_now;    ///< as the next start finds it
    const char* settings_now;
    std::optional<std::string> ledger_then; ///< as the settling leaves it
    const char* settings_then;
    bool credited_again; ///< the outcome stays to be credited
};

const interrupted_case interrupted_cases[] = {
    {"killed_before_the_ledger_was_written", "old", "old", "s-old", "old", "s-old", true},
    {"killed_after_the_ledger_was_written", "old", "new", "s-old", "new", "s-new", false},
    {"killed_after_settings_were_written", "old", "new", "s-new", "new", "s-new", false},
    {"settings_changed_since_are_left_alone", "old", "new", "Config's", "new", "Config's", false},
    {"a_ledger_changed_since_is_left_alone", "old", "mine", "s-old", "mine", "s-new", false},
    {"a_ledger_removed_since_stays_removed", "old", std::nullopt, "s-old", std::nullopt, "s-new",
     false},
    {"no_ledger_before_and_none_now", std::nullopt, std::nullopt, "s-old", std::nullopt, "s-old",
     true},
};

void PrintTo(const interrupted_case& c, std::ostream* out) {
    *out << c.name;
}

class interrupted_credit : public testing::TestWithParam<interrupted_case> {};

TEST_P(interrupted_credit, is_undone_or_finished_as_its_ledger_says) {
    const interrupted_case& c = GetParam();
    const test::temp_folder program;
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    fs::create_directories(jobs);
    const fs::path ledger = program / taskstore::ledger_file_name;
    const fs::path settings = program / taskstore::settings_file_name;
    const fs::path outcome = jobs::outcome_path(jobs, "0001-a");
    write_file(outcome, "credited");

    credit_intent note;
    note.outcome_ids = {"0001-a"};
    note.ledger = {c.ledger_before, "new", true, std::nullopt};
    note.settings = {"s-old", "s-new", true, std::nullopt};
    ASSERT_TRUE(write_intent_log(jobs, "n1", note));
    if (c.ledger_now) {
        write_file(ledger, *c.ledger_now);
    }
    write_file(settings, c.settings_now);

    test::fake_job_starter starter(program.path());
    const taskstore::system_clock clock;
    const taskstore::run_journal journal(program.path(), clock);
    const taskstore::task_table task;
    finish_interrupted_credits(program.path(), &task, journal, starter);
    EXPECT_EQ(fs::exists(ledger) ? std::optional(file_text(ledger)) : std::nullopt, c.ledger_then);
    EXPECT_EQ(file_text(settings), c.settings_then);
    EXPECT_EQ(fs::exists(outcome), c.credited_again);
    EXPECT_FALSE(fs::exists(jobs / "n1.credit")) << "the intent log is still there";
}

INSTANTIATE_TEST_SUITE_P(cases, interrupted_credit, testing::ValuesIn(interrupted_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A log an earlier release left holds digests of another kind: whatever its ledger became, the
// credit is settled as written, its outcome retired and never credited a second time.
TEST(interrupted_credit_earlier_release, is_settled_as_written) {
    const test::temp_folder program;
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    fs::create_directories(jobs);
    const fs::path outcome = jobs::outcome_path(jobs, "0001-a");
    write_file(outcome, "credited");
    write_file(program / taskstore::ledger_file_name, "old");
    write_file(program / taskstore::settings_file_name, "s-old");
    credit_intent note;
    note.outcome_ids = {"0001-a"};
    note.ledger = {"old", "new", true, std::nullopt};
    note.settings = {"s-old", "s-new", true, std::nullopt};
    ASSERT_TRUE(write_intent_log(jobs, "n1", note));
    std::string text = file_text(jobs / "n1.credit");
    for (std::size_t at; (at = text.find("fnv1a64:")) != std::string::npos;) {
        text.erase(at, 8);
    }
    write_file(jobs / "n1.credit", text);

    test::fake_job_starter starter(program.path());
    const taskstore::system_clock clock;
    const taskstore::run_journal journal(program.path(), clock);
    const taskstore::task_table task;
    finish_interrupted_credits(program.path(), &task, journal, starter);
    EXPECT_FALSE(fs::exists(outcome)) << "the outcome stays to be credited again";
    EXPECT_EQ(file_text(program / taskstore::settings_file_name), "s-old");
    EXPECT_FALSE(fs::exists(jobs / "n1.credit"));
}

// An intent log is a file in jobs/ anybody who may write there can plant: only a copy of an item of
// the task is deleted for it, and nothing while the task cannot be read.
TEST(interrupted_credit_old_copies, only_copies_of_the_task_are_deleted) {
    const test::temp_folder program;
    const test::temp_folder disk;
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    fs::create_directories(jobs);
    for (const char* name : {"docs_08.04.2021", "user folder"}) {
        fs::create_directories(disk / "b1" / name);
    }
    fs::create_directories(disk / "elsewhere" / "docs_08.04.2021");
    taskstore::task_table task;
    task.kolvo = 1;
    task.item(1).source = platform::path_text(disk / "docs");
    task.item(1).dest1 = platform::path_text(disk / "b1");
    const std::string b1 = task.item(1).dest1;
    const std::string elsewhere = platform::path_text(disk / "elsewhere");
    const taskstore::system_clock clock;
    const taskstore::run_journal journal(program.path(), clock);

    for (const bool task_read : {false, true}) {
        SCOPED_TRACE(task_read ? "the task read" : "the task unreadable");
        credit_intent note;
        note.ledger = {std::nullopt, "new", true, std::nullopt};
        note.old_copies = {
            {b1, "docs_08.04.2021"}, {b1, "user folder"}, {elsewhere, "docs_08.04.2021"}};
        // As the credit left it: a newer copy recorded, the old ones no more.
        ASSERT_TRUE(taskstore::write_ledger(
            program.path(), {{1, 1, platform::path_text(disk / "b1" / "docs_09.04.2021")}}));
        ASSERT_TRUE(write_intent_log(jobs, "n1", note));
        test::fake_job_starter starter(program.path());
        finish_interrupted_credits(program.path(), task_read ? &task : nullptr, journal, starter);
        EXPECT_EQ(starter.deletions.size(), task_read ? 1U : 0U);
        EXPECT_EQ(fs::exists(disk / "b1" / "docs_08.04.2021"), !task_read);
        EXPECT_TRUE(fs::exists(disk / "b1" / "user folder"));
        EXPECT_TRUE(fs::exists(disk / "elsewhere" / "docs_08.04.2021"));
    }
    int refused = 0;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        refused += record.entry.event == taskstore::journal_event::job_file_refused ? 1 : 0;
    }
    EXPECT_EQ(refused, 2);
}

} // namespace
} // namespace telmaris::monitor
