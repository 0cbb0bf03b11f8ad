// A credit a kill cut short is finished at the next start from its note: each file still as it
// was is given what the credit made of it, one somebody changed since is left alone, and the
// credited outcomes and the note go.
#include "monitor/credit_note.h"
#include "platform/job_files.h"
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
    bool old_note = false;                    ///< the note holds the text before itself
    std::optional<std::string> ledger_then;   ///< as the finish leaves it
};

const interrupted_case interrupted_cases[] = {
    {"killed_before_the_ledger_was_written", "old", "old", false, "new"},
    {"killed_after_the_ledger_was_written", "old", "new", false, "new"},
    {"the_ledger_changed_since_is_left_alone", "old", "somebody's", false, "somebody's"},
    {"the_ledger_removed_since_stays_removed", "old", std::nullopt, false, std::nullopt},
    {"a_ledger_that_was_not_there_is_made", std::nullopt, std::nullopt, false, "new"},
    {"a_note_holding_the_text_before_is_finished_too", "old", "old", true, "new"},
};

void PrintTo(const interrupted_case& c, std::ostream* out) {
    *out << c.name;
}

class interrupted_credit : public testing::TestWithParam<interrupted_case> {};

TEST_P(interrupted_credit, finishes_only_what_nobody_changed_since) {
    const interrupted_case& c = GetParam();
    const test::temp_folder program;
    const fs::path jobs = platform::jobs_folder_of(program.path());
    fs::create_directories(jobs);
    const fs::path ledger = program / taskstore::ledger_file_name;
    const fs::path outcome = platform::outcome_path(jobs, "0001-a");
    write_file(outcome, "credited");

    credit_note note;
    note.outcome_ids = {"0001-a"};
    note.ledger = {c.ledger_before, "new", true, std::nullopt};
    ASSERT_TRUE(write_credit_note(jobs, "n1", note));
    if (c.old_note) {
        const fs::path written = jobs / "n1.credit";
        std::string text = file_text(written);
        const auto at = text.find("ledger.before_digest=");
        ASSERT_NE(at, std::string::npos);
        const auto end = text.find('\n', at);
        text.replace(at, end - at, "ledger.before=" + *c.ledger_before);
        write_file(written, text);
    }
    if (c.ledger_now) {
        write_file(ledger, *c.ledger_now);
    }

    test::fake_job_starter starter(program.path());
    finish_interrupted_credits(program.path(), starter);
    EXPECT_EQ(fs::exists(ledger) ? std::optional(file_text(ledger)) : std::nullopt, c.ledger_then);
    EXPECT_FALSE(fs::exists(outcome)) << "the credited outcome is still there";
    EXPECT_TRUE(fs::is_empty(jobs)) << "the note is still there";
}

INSTANTIATE_TEST_SUITE_P(cases, interrupted_credit, testing::ValuesIn(interrupted_cases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace telmaris::monitor
