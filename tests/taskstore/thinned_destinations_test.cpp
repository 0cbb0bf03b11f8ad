/*
 * Checks thinning rules as they stand in the text of the options: one value read and written back,
 * the rule looked up for a task item's destination or for a bare folder, and the lines rewritten
 * when a folder's rule is set or dropped. Lookups and changes work on the object options::parse
 * returns, and text() shows what a change left behind.
 */
#include "taskstore/thinned_destinations.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

using platform::platform_profile;

TEST(thinned_destinations, a_thin_value_is_a_folder_and_four_counts) {
    struct value_case {
        std::string_view value;
        // Without a rule the value must be refused, and the folder is not compared.
        std::optional<thinning_rule> rule;
        std::string_view folder;
    };
    // The folder ends at the last bar, so /a|b|0,0,0,0 gives /a|b. A count may be 0 to 9999;
    // 10000, a sign, a blank or an empty place refuses the whole value.
    const value_case cases[] = {
        {"/media/backup|7,4,12,2", thinning_rule{7, 4, 12, 2}, "/media/backup"},
        {"/a|b|0,0,0,0", thinning_rule{0, 0, 0, 0}, "/a|b"},
        {"D:\\Backup|1,0,9999,0", thinning_rule{1, 0, 9999, 0}, "D:\\Backup"},
        {"/media/backup|7,4,12", std::nullopt, {}},
        {"/media/backup|7,4,12,2,1", std::nullopt, {}},
        {"/media/backup|7,4,,2", std::nullopt, {}},
        {"/media/backup|7,-4,12,2", std::nullopt, {}},
        {"/media/backup|7,4,12,10000", std::nullopt, {}},
        {"/media/backup|7, 4,12,2", std::nullopt, {}},
        {"/media/backup", std::nullopt, {}},
        {"|7,4,12,2", std::nullopt, {}},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        const std::optional<thinned_folder> read = read_thin_value(c.value);
        // Stops the test on a mismatch, since c.rule is dereferenced below whenever a value was
        // read.
        ASSERT_EQ(read.has_value(), c.rule.has_value());
        if (read) {
            EXPECT_EQ(read->rule, *c.rule);
            EXPECT_EQ(read->folder, c.folder);
            EXPECT_EQ(thin_value(read->folder, read->rule), c.value);
        }
    }
}

TEST(thinned_destinations, only_dated_copies_of_a_listed_folder_are_thinned) {
    // The folder /c has two lines: the first holds only two counts and is damaged, so the second
    // must supply the rule.
    const options read = options::parse("thin=/b/|7,4,0,0\nthin=D:\\Copies|1,1,1,1\n"
                                        "thin=/c|1,2\nthin=/c|3,0,0,0\n");
    task_item item;
    item.source = "/docs";
    item.kind = 2;
    item.dest1 = "/b";
    item.add_date1 = 1;
    item.dest2 = "/c";
    item.add_date2 = 1;
    EXPECT_EQ(thinning_of(read, item, 1, platform_profile::posix), (thinning_rule{7, 4, 0, 0}));
    EXPECT_EQ(thinning_of(read, item, 2, platform_profile::posix), (thinning_rule{3, 0, 0, 0}))
        << "a damaged line is passed over";
    // The folder is still listed, but without the date flag its destination gets no rule.
    item.add_date1 = 0;
    EXPECT_EQ(thinning_of(read, item, 1, platform_profile::posix), std::nullopt);
    // The windows profile matches D:\Copies across letter case, slash direction and a closing
    // slash; posix below keeps /B apart from /b.
    EXPECT_EQ(thinning_of(read, "d:/copies/", platform_profile::windows),
              (thinning_rule{1, 1, 1, 1}));
    EXPECT_EQ(thinning_of(read, "/B", platform_profile::posix), std::nullopt);

    const std::vector<journal_entry> damaged = damaged_thinning_entries(read);
    ASSERT_EQ(damaged.size(), 1U);
    EXPECT_EQ(damaged[0].event, journal_event::option_line_ignored);
    EXPECT_NE(damaged[0].detail.find("thin=/c|1,2"), std::string::npos) << damaged[0].detail;
}

TEST(thinned_destinations, setting_one_folder_keeps_every_other_line) {
    options read = options::parse("# mine\nthin=/b/|7,4,0,0\ncatch_up=1\nthin=/c|x\n");
    // Setting the rule a folder already has must leave the text as it was, even the spelling /b/.
    set_thinning(read, "/b", thinning_rule{7, 4, 0, 0}, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\nthin=/b/|7,4,0,0\ncatch_up=1\nthin=/c|x\n");
    set_thinning(read, "/b", thinning_rule{1, 2, 3, 4}, platform_profile::posix);
    set_thinning(read, "/d", thinning_rule{0, 1, 0, 0}, platform_profile::posix);
    // A real change gathers the thin lines where the first one stood, ahead of catch_up=1, and the
    // changed folder moves behind the damaged line under its new spelling.
    EXPECT_EQ(read.text(), "# mine\nthin=/c|x\nthin=/b|1,2,3,4\nthin=/d|0,1,0,0\ncatch_up=1\n");
    set_thinning(read, "/b/", std::nullopt, platform_profile::posix);
    set_thinning(read, "/d", std::nullopt, platform_profile::posix);
    EXPECT_EQ(read.text(), "# mine\nthin=/c|x\ncatch_up=1\n") << "a damaged line is kept";
}

} // namespace
} // namespace telmaris::taskstore
