// What the items' copies leave out, kept in options.ini by source and saved with the task.
#include "config/task_editor.h"
#include "platform/file_ops.h"
#include "taskstore/options_file.h"
#include "taskstore/task_files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::config {
namespace {

using taskstore::item_leave_out;

class task_editor_leave_out_test : public ::testing::Test {
protected:
    // Saves a task whose items are the given sources, numbered from 1 in the order passed, then
    // loads a fresh editor over it. A second call replaces the model, so a reference from an
    // earlier call must not be used again.
    task_editor& loaded_editor(const std::vector<std::string>& sources) {
        taskstore::task_table task;
        task.kolvo = static_cast<std::int16_t>(sources.size());
        task.mode = 1;
        for (std::size_t k = 0; k < sources.size(); ++k) {
            task.item(static_cast<int>(k + 1)) = test::item(sources[k], 2, "D:\\Backup\\");
        }
        EXPECT_TRUE(taskstore::save_task_files(folder.path(), task).ok());
        model = std::make_unique<task_editor>(
            editor_services{folder.path(), clock, starter, platform::platform_profile::windows});
        model->load();
        return *model;
    }

    std::string options_text() const { return test::options_lines(folder.path()); }

    // Members are built in this order: the starter takes the folder's path, so the folder comes
    // first, and the model, declared last, is destroyed before the clock and starter handed to it.
    test::temp_folder folder;
    test::fake_clock clock{{2021, 4, 8}, "12:00:00"};
    test::fake_job_starter starter{folder.path()};
    std::unique_ptr<task_editor> model;
};

TEST_F(task_editor_leave_out_test, rules_follow_their_item_and_go_with_it_when_it_is_deleted) {
    // Written before the editor loads. Only C:\Gone has a skip_caches line, and C:\Nowhere is no
    // item of this task, so its rule has to outlive the save untouched.
    ASSERT_TRUE(platform::replace_file_whole(folder / taskstore::options_file_name,
                                             "leave_out=C:\\Gone|*.iso\n"
                                             "leave_out=C:\\Docs|*.tmp\n"
                                             "# kept\n"
                                             "skip_caches=C:\\Gone\n"
                                             "leave_out=C:\\Nowhere|*.bak\n"));
    task_editor& e = loaded_editor({"C:\\Gone", "C:\\Docs", "C:\\Other"});
    EXPECT_EQ(e.leave_out(1), (item_leave_out{{"*.iso"}, true}));
    EXPECT_EQ(e.leave_out(2), (item_leave_out{{"*.tmp"}, false}))
        << "an item there before shows its caches copied";
    EXPECT_FALSE(e.modified());

    // C:\Docs goes from 2 to 1 and C:\Other from 3 to 2, so slot 3 is free for the added item.
    e.remove(1);
    EXPECT_EQ(e.leave_out(1), (item_leave_out{{"*.tmp"}, false})) << "moved up with its item";
    EXPECT_EQ(e.leave_out(2), item_leave_out{});
    ASSERT_EQ(e.add("C:\\New", 2), 3);
    EXPECT_EQ(e.leave_out(3), (item_leave_out{{}, true})) << "a new item leaves its caches out";
    e.set_leave_out(2, {{"build/", "!build/keep"}, false});
    ASSERT_TRUE(e.save().saved());
    EXPECT_FALSE(e.modified());
    // Both lines of the deleted C:\Gone are gone, while the comment stays. C:\Other's rules keep
    // their order after the older ones, and only C:\New, whose flag is true, gets a skip_caches
    // line.
    EXPECT_EQ(options_text(), "leave_out=C:\\Docs|*.tmp\n"
                              "leave_out=C:\\Nowhere|*.bak\n"
                              "leave_out=C:\\Other|build/\n"
                              "leave_out=C:\\Other|!build/keep\n"
                              "# kept\n"
                              "skip_caches=C:\\New\n");

    task_editor& again = loaded_editor({"C:\\Docs", "C:\\Other", "C:\\New"});
    EXPECT_EQ(again.leave_out(2), (item_leave_out{{"build/", "!build/keep"}, false}));
    EXPECT_EQ(again.leave_out(3), (item_leave_out{{}, true}));
}

TEST_F(task_editor_leave_out_test, a_rule_that_cannot_be_read_refuses_the_save_naming_its_line) {
    task_editor& e = loaded_editor({"C:\\Docs", "C:\\Other"});
    e.set_leave_out(2, {{"*.tmp", "[abc", "!"}, true});
    EXPECT_TRUE(e.modified());
    const save_result refused = e.save();
    EXPECT_FALSE(refused.saved());
    // The first number is the item, the second the rule's place in its list, counted from 1:
    // "*.tmp" reads well as rule 1, so the faults are rules 2 and 3.
    const std::vector<unreadable_rule> expected = {
        {2, {2, "[abc", taskstore::rule_fault::unclosed_bracket}},
        {2, {3, "!", taskstore::rule_fault::empty_pattern}},
    };
    EXPECT_EQ(refused.unreadable_rules, expected);
    // The test never made an options file, so its absence shows that the readable "*.tmp" was not
    // written by itself.
    EXPECT_FALSE(std::filesystem::exists(folder / taskstore::options_file_name));
    EXPECT_TRUE(e.modified()) << "the rules wait to be mended";

    e.set_leave_out(2, {{"*.tmp"}, true});
    ASSERT_TRUE(e.save().saved());
    EXPECT_EQ(options_text(), "leave_out=C:\\Other|*.tmp\nskip_caches=C:\\Other\n");
}

} // namespace
} // namespace telmaris::config
