// The credit decided apart from the disk: what it counts, records, rotates out and refuses, and
// the intent log it is committed under.
#include "monitor/credit_plan.h"
#include "platform/file_ops.h"
#include "platform/profile.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace telmaris::monitor {
namespace {

// Both the expected paths built here and the calls to plan_credit use this one profile, so
// separators agree on whichever system the tests run.
const platform::platform_profile profile = platform::native_profile();

// The destination folder, from the root of the disk: C:\b on Windows.
std::string folder() {
    // On POSIX this gives /b. The tests compare this text with the folder plan_credit reports, so
    // make_preferred has to run before the path becomes text.
    return platform::path_text(
        (std::filesystem::current_path().root_path() / "b").make_preferred());
}

// The copy made on `day` of April 2021 in the destination folder.
std::string copy_on(int day) {
    // The literal 0 pads the day, so only days 1 to 9 give a proper name: 8 ends in
    // docs_08.04.2021, while 10 would end in docs_010.04.2021. The docs part has to match the last
    // part of the item's source in the tests below.
    return platform::with_trailing_separator(folder(), profile) + "docs_0" + std::to_string(day) +
           ".04.2021";
}

// Gives the text of a ledger with one record a day, in the order of the list. The order counts,
// because the tests compare whole texts: {8, 6, 7} and {6, 7, 8} hold the same copies but are
// different ledgers.
std::string ledger_of(const std::vector<int>& days) {
    taskstore::copy_ledger ledger;
    for (const int day : days) {
        ledger.push_back({1, 1, copy_on(day)});
    }
    return taskstore::ledger_text(ledger);
}

// Missing and unreadable both come without text, but the test hands them to plan_credit with a
// different first flag: a missing ledger may be made anew, an unreadable one must not be written
// over.
enum class ledger_file { missing, unreadable, holds };

// One row: the item and ledger before the credit, the single outcome credited, and what the plan
// must then hold. The rows fill it by position, so a field added or moved here shifts the values
// in each of them.
struct plan_case {
    const char* name;
    ledger_file ledger;
    std::string ledger_text; ///< what it holds
    std::int16_t keep;       ///< 0: every copy is kept
    std::int16_t made;
    jobs::job_state state;
    jobs::job_origin origin;
    std::string copy_path;           ///< of the one outcome
    std::vector<std::string> in_use; ///< being written now
    std::int16_t made_then;
    std::optional<std::string> ledger_then; ///< written; nothing: left as it is
    std::vector<std::string> deleted;       ///< old copies, by name
    bool refused;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// plan_case. A failing row is then printed by name.
void PrintTo(const plan_case& c, std::ostream* out) {
    *out << c.name;
}

// Made at the test's start: the rows build their paths from the disk's root.
std::vector<plan_case> plan_cases() {
    // Two rows traced: with 3 to keep and days 5, 6, 7 recorded, day 8 makes four, so 5 leaves the
    // ledger and is listed for deletion while the count stays 3. With 8, 6, 7 recorded, crediting
    // 8 again moves its record to the end, and nothing is deleted.
    const ledger_file holds = ledger_file::holds;
    // clang-format off
    return {
    {"a_fresh_copy_is_counted_and_recorded", ledger_file::missing, "", 3, 0, jobs::job_state::succeeded, jobs::job_origin::monitor, copy_on(8), {}, 1, ledger_of({8}), {}, false},
    {"past_the_keep_count_the_oldest_goes", holds, ledger_of({5, 6, 7}), 3, 3, jobs::job_state::succeeded, jobs::job_origin::monitor, copy_on(8), {}, 3, ledger_of({6, 7, 8}), {"docs_05.04.2021"}, false},
    {"keep_all_counts_and_records_nothing", holds, ledger_of({5}), 0, 4, jobs::job_state::succeeded, jobs::job_origin::monitor, copy_on(8), {}, 5, std::nullopt, {}, false},
    {"a_failure_counts_nothing", holds, ledger_of({5, 6, 7}), 3, 3, jobs::job_state::failed, jobs::job_origin::monitor, copy_on(8), {}, 3, std::nullopt, {}, false},
    {"a_run_now_copy_counts_nothing", holds, ledger_of({5, 6, 7}), 3, 3, jobs::job_state::succeeded, jobs::job_origin::run_now, copy_on(8), {}, 3, std::nullopt, {}, false},
    {"a_copy_credited_before_is_never_deleted", holds, ledger_of({8, 6, 7}), 3, 3, jobs::job_state::succeeded, jobs::job_origin::monitor, copy_on(8), {}, 3, ledger_of({6, 7, 8}), {}, false},
    {"a_copy_made_again_under_its_name_takes_its_record", holds, ledger_of({5, 6, 7}), 3, 3, jobs::job_state::succeeded, jobs::job_origin::monitor, copy_on(7), {}, 3, ledger_of({5, 6, 7}), {}, false},
    {"a_copy_being_written_is_never_deleted", holds, ledger_of({5, 6, 7}), 3, 3, jobs::job_state::succeeded, jobs::job_origin::monitor, copy_on(8), {copy_on(5)}, 3, ledger_of({6, 7, 8}), {}, false},
    {"a_planted_outcome_is_refused", holds, ledger_of({5, 6, 7}), 3, 3, jobs::job_state::succeeded, jobs::job_origin::monitor, platform::with_trailing_separator(folder(), profile) + "user folder", {}, 3, std::nullopt, {}, true},
    {"an_unreadable_ledger_counts_and_is_never_written", ledger_file::unreadable, "", 3, 3, jobs::job_state::succeeded, jobs::job_origin::monitor, copy_on(8), {}, 3, std::nullopt, {}, false},
    {"a_damaged_ledger_counts_and_is_never_written", holds, "1\r\n", 3, 0, jobs::job_state::succeeded, jobs::job_origin::monitor, copy_on(8), {}, 1, std::nullopt, {}, false},
    };
    // clang-format on
}

class plan_credit_test : public testing::TestWithParam<plan_case> {};

// Puts one item and one outcome together in memory and checks the returned plan. No file is read
// or written, so the paths need not exist.
TEST_P(plan_credit_test, counts_records_rotates_and_refuses) {
    const plan_case& c = GetParam();
    taskstore::task_table table;
    table.kolvo = 1;
    taskstore::task_item& item = table.item(1);
    item.source = platform::path_text((std::filesystem::path(folder()).parent_path() / "docs"));
    item.kind = 2;
    item.dest1 = folder();
    item.add_date1 = 1;
    item.keep1 = c.keep;
    // A row gives a single number for both settings: keep 0 turns keep-all on, any other value is
    // the count.
    item.keep_all1 = c.keep == 0 ? 1 : 0;
    item.made1 = c.made;
    collected_outcome outcome;
    outcome.file = "jobs/7.outcome";
    outcome.outcome.state = c.state;
    // Source and destination are the item's own in each row, so a refused outcome differs from an
    // accepted one by its copy path alone. The id 7 is what the checks on refused and outcome_ids
    // look for.
    outcome.outcome.job = {"7",         c.origin, 1,  1,  item.source, item.dest1,
                           c.copy_path, "",       {}, {}, {}};
    // The flag tells whether the read worked and the optional holds the text: missing becomes
    // {true, nothing}, unreadable {false, nothing}, and holds {true, text}.
    const file_read ledger{c.ledger != ledger_file::unreadable, c.ledger == ledger_file::holds
                                                                    ? std::optional(c.ledger_text)
                                                                    : std::nullopt};
    const file_read settings{true, "settings before"};

    // Options and today's date are left to their defaults here; the thinning test below passes
    // both.
    const credit_plan plan = plan_credit(table, ledger, settings, {outcome}, c.in_use, profile);

    EXPECT_EQ(plan.table.item(1).made1, c.made_then);
    // Compares optionals: a row with nothing demands that the plan carries no ledger text at all,
    // which is not the same as an empty text.
    EXPECT_EQ(plan.ledger_text, c.ledger_then);
    std::vector<std::string> deleted;
    for (const old_copy& copy : plan.intent.old_copies) {
        EXPECT_EQ(copy.folder, folder());
        deleted.push_back(copy.name);
    }
    EXPECT_EQ(deleted, c.deleted);
    // Each old copy named in the intent has to come with one deletion entry, and no entry may
    // stand without its copy.
    EXPECT_EQ(plan.deletions.size(), deleted.size());
    EXPECT_EQ(plan.refused.contains("7"), c.refused);
    // The intent log tells how the ledger was and what settings.ini becomes, and names every
    // outcome, credited or not, so that a kill can neither lose nor double one.
    EXPECT_EQ(plan.intent.outcome_ids, std::vector<std::string>{"7"});
    // A text that comes out equal to the one read is no change: crediting day 7 again over 5, 6, 7
    // gives a ledger text, yet changes has to be false. A missing ledger compares unequal to any
    // text, so making one is a change.
    EXPECT_EQ(plan.intent.ledger.changes,
              c.ledger_then.has_value() && c.ledger_then != ledger.text);
    EXPECT_EQ(plan.intent.ledger.before, ledger.text);
    // Holds even in rows where the count stays, since the placeholder text read as settings is not
    // what the table is written as.
    EXPECT_TRUE(plan.intent.settings.changes);
    EXPECT_EQ(plan.intent.settings.before, settings.text);
    EXPECT_EQ(plan.intent.settings.after, taskstore::settings_file_text(plan.table));
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(cases, plan_credit_test, testing::ValuesIn(plan_cases()),
                         [](const auto& row) { return std::string(row.param.name); });

// Rows run in a loop, not as parameters, so their names may be whole phrases. Traced: rule 2,0,0,0
// on days 5, 6, 7 with 8 credited today keeps 7 and 8, and thins 5 and 6.
TEST(plan_credit_thinning, a_thinned_destination_drops_what_its_rule_no_longer_keeps) {
    struct thinning_case {
        const char* name;
        std::string rule;
        std::vector<int> recorded;
        bool keep_all;
        std::vector<std::string> in_use;
        bool with_errors;
        std::vector<int> ledger_then;
        std::vector<std::string> thinned;
    };
    // Today is 8 April 2021, the day of the copy credited.
    const std::vector<thinning_case> cases{
        {"the rule, not the count of 3",
         "2,0,0,0",
         {5, 6, 7},
         false,
         {},
         false,
         {7, 8},
         {"docs_05.04.2021", "docs_06.04.2021"}},
        {"a count of 1 is not used", "7,0,0,0", {5, 6, 7}, false, {}, false, {5, 6, 7, 8}, {}},
        {"nor keep-all", "1,0,0,0", {7}, true, {}, false, {8}, {"docs_07.04.2021"}},
        {"a copy dated after today: the clock went back",
         "1,0,0,0",
         {5, 9},
         false,
         {},
         false,
         {5, 9, 8},
         {}},
        {"a copy kept with errors thins nothing",
         "1,0,0,0",
         {5, 6},
         false,
         {},
         true,
         {5, 6, 8},
         {}},
        {"a copy to go that is in use stops the thinning",
         "1,0,0,0",
         {5, 6},
         false,
         {copy_on(6)},
         false,
         {5, 6, 8},
         {}},
    };
    for (const thinning_case& c : cases) {
        SCOPED_TRACE(c.name);
        taskstore::task_table table;
        table.kolvo = 1;
        taskstore::task_item& item = table.item(1);
        item.source = platform::path_text(std::filesystem::path(folder()).parent_path() / "docs");
        item.kind = 2;
        item.dest1 = folder();
        item.add_date1 = 1;
        // Both settings would lead to another result than the rule: a count of 1 would leave day 8
        // alone, and keep-all would record nothing. A ledger that matches the row can therefore
        // only come from the rule.
        item.keep1 = c.keep_all ? 0 : 1;
        item.keep_all1 = c.keep_all ? 1 : 0;
        // Starts equal to the number of records, so that after the credit the count can be checked
        // against the new ledger's size: 3 becomes 2 in the first row.
        item.made1 = static_cast<std::int16_t>(c.recorded.size());
        collected_outcome outcome;
        outcome.file = "jobs/7.outcome";
        outcome.outcome.state = jobs::job_state::succeeded;
        outcome.outcome.job = {
            "7", jobs::job_origin::monitor, 1, 1, item.source, item.dest1, copy_on(8), "", {}, {},
            {}};
        // The state stays succeeded: the copy is still counted and recorded, and only the thinning
        // is held back.
        if (c.with_errors) {
            outcome.outcome.unreadable_files = {item.source + "/locked"};
        }
        // The rule is tied to a folder, which has to be the item's destination for the rule to
        // apply to it.
        const taskstore::options options =
            taskstore::options::parse("thin=" + folder() + "|" + c.rule);

        // The date passed is what makes the record of day 9 a future one. In that row the whole
        // thinning stops, so day 5 stays too, though a rule of 1 day would drop it.
        const credit_plan plan = plan_credit(table, {true, ledger_of(c.recorded)}, {true, "s"},
                                             {outcome}, c.in_use, profile, options, {2021, 4, 8});

        EXPECT_EQ(plan.ledger_text, ledger_of(c.ledger_then));
        EXPECT_EQ(plan.table.item(1).made1, static_cast<std::int16_t>(c.ledger_then.size()));
        std::vector<std::string> thinned;
        for (const old_copy& copy : plan.intent.old_copies) {
            thinned.push_back(copy.name);
        }
        EXPECT_EQ(thinned, c.thinned);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same k.
        ASSERT_EQ(plan.deletions.size(), thinned.size());
        for (std::size_t k = 0; k < thinned.size(); ++k) {
            EXPECT_EQ(plan.deletions[k].event, taskstore::journal_event::copy_thinned);
            // The intent keeps folder and name apart, while the deletion entry holds the full
            // path; both lists have to be in the same order.
            EXPECT_EQ(plan.deletions[k].copy_path,
                      platform::with_trailing_separator(folder(), profile) + thinned[k]);
            EXPECT_EQ(plan.deletions[k].detail, "no longer kept by the days of thinning " + c.rule);
        }
    }
}

} // namespace
} // namespace telmaris::monitor
