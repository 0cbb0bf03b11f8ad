/*
 * Checks the rules that keep the controls of one destination consistent when one of them changes.
 * Each rule is a plain function that takes the controls by value and returns them corrected, so no
 * window is needed. A case pairs the state just after a change with the rule of the changed
 * control and the full state expected. PrintTo has to stay in the namespace of
 * destination_controls and outside the unnamed one, or GoogleTest would not find it.
 */
#include "config/editor_rules.h"

#include <gtest/gtest.h>
#include <ostream>

namespace telmaris::config {

// Failures show the controls as one line.
void PrintTo(const destination_controls& c, std::ostream* out) {
    *out << "all" << (c.keep_all ? '+' : '-') << " date" << (c.add_date ? '+' : '-')
         << " count=" << c.count << " echo=\"" << c.count_text << "\" group"
         << (c.count_enabled ? '+' : '-') << " arc" << (c.archive ? '+' : '-') << " arc box"
         << (c.archive_enabled ? '+' : '-');
}

namespace {

using rule_function = destination_controls (*)(destination_controls);

// `changed` is what the controls hold once the user or the window changed one of them; `rule`
// is that control's.
struct rule_case {
    const char* name;
    // Fields a case leaves out keep the defaults of destination_controls, with the count enabled.
    destination_controls changed;
    rule_function rule;
    // The whole state is compared, so a rule that touches a control it should leave alone fails
    // too.
    destination_controls expected;
};

// Rules can set each other off: unticking the date with keep all ticked unticks keep all, and that
// enables the count again. Ticking keep all at a count of 7 goes the other way, ticking the date,
// setting the count to 1 and disabling it. Lowering a count or unticking keep all leaves the date
// ticked.
TEST(editor_rules, each_change_runs_its_rule_and_the_rules_it_sets_off) {
    // clang-format off
    const rule_case cases[] = {
        {"keep all ticked with the count at 7: the date, a count of 1, disabled",
         {.keep_all = true, .count = 7, .count_text = "7"}, after_keep_all,
         {.keep_all = true, .add_date = true, .count = 1, .count_text = "1", .count_enabled = false}},
        {"keep all ticked at a count of 1 writes 1 over a count typed but not taken",
         {.keep_all = true, .add_date = true, .count = 1, .count_text = "0"}, after_keep_all,
         {.keep_all = true, .add_date = true, .count = 1, .count_text = "1", .count_enabled = false}},
        {"keep all unticked enables the count and leaves the date ticked",
         {.keep_all = false, .add_date = true, .count_enabled = false}, after_keep_all,
         {.keep_all = false, .add_date = true}},
        {"the date unticked unticks keep all, which enables the count",
         {.keep_all = true, .add_date = false, .count_enabled = false}, after_add_date,
         {.keep_all = false, .add_date = false}},
        {"the date unticked with a count of 5 and keep all unticked stays so",
         {.count = 5, .count_text = "5"}, after_add_date,
         {.count = 5, .count_text = "5"}},
        {"the date ticked alone changes nothing else",
         {.add_date = true}, after_add_date,
         {.add_date = true}},
        {"a count above 1 ticks the date and is shown in its box",
         {.count = 2, .count_text = "1"}, after_count,
         {.add_date = true, .count = 2, .count_text = "2"}},
        {"a count lowered to 1 leaves the date ticked",
         {.add_date = true, .count = 1, .count_text = "2"}, after_count,
         {.add_date = true, .count = 1, .count_text = "1"}},
        {"a count of 30 while keep all is unticked",
         {.count = 30, .count_text = "3"}, after_count,
         {.add_date = true, .count = 30, .count_text = "30"}},
        {"the archive box ticked enables its command, and nothing else",
         {.keep_all = true, .add_date = true, .count_enabled = false, .archive = true}, after_archive,
         {.keep_all = true, .add_date = true, .count_enabled = false, .archive = true, .archive_enabled = true}},
        {"the archive box unticked disables its command",
         {.archive = false, .archive_enabled = true}, after_archive,
         {.archive = false, .archive_enabled = false}},
    };
    // clang-format on
    for (const rule_case& c : cases) {
        // Names the case in a failure, as the rows share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule(c.changed), c.expected);
    }
}

} // namespace
} // namespace telmaris::config
