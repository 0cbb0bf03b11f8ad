// Starting Monitor at login as the desktop's entry says, the same on every system.
#include "platform/autostart.h"
#include "platform/file_ops.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::platform {
namespace {

namespace fs = std::filesystem;

class autostart : public ::testing::Test {
protected:
    test::temp_folder home;
    // Nested: the desktop's folder need not exist before the first entry.
    fs::path start_folder = home / "config" / "autostart";
    fs::path program_folder = home / to_path("Программы Telmaris");
    fs::path other_install = home / "old Telmaris";
};

TEST_F(autostart, on_makes_the_entry_and_off_removes_it) {
    EXPECT_FALSE(monitor_starts_at_login(start_folder, program_folder));
    ASSERT_TRUE(set_monitor_start_at_login(start_folder, program_folder, true));
    EXPECT_TRUE(fs::is_regular_file(login_entry(start_folder)));
    EXPECT_TRUE(monitor_starts_at_login(start_folder, program_folder));
    // Written again in place, as a second tick does.
    ASSERT_TRUE(set_monitor_start_at_login(start_folder, program_folder, true));
    EXPECT_TRUE(monitor_starts_at_login(start_folder, program_folder));

    ASSERT_TRUE(set_monitor_start_at_login(start_folder, program_folder, false));
    EXPECT_FALSE(fs::exists(login_entry(start_folder)));
    EXPECT_FALSE(monitor_starts_at_login(start_folder, program_folder));
    EXPECT_TRUE(set_monitor_start_at_login(start_folder, program_folder, false));
    // Nothing else is left beside the entry, no temporary file of its writing.
    EXPECT_TRUE(fs::is_empty(start_folder));
}

// Another install's entry is not ours: it shows off, off leaves it, on takes its place.
TEST_F(autostart, another_folders_entry_is_left_or_replaced) {
    ASSERT_TRUE(set_monitor_start_at_login(start_folder, other_install, true));
    EXPECT_FALSE(monitor_starts_at_login(start_folder, program_folder));

    ASSERT_TRUE(set_monitor_start_at_login(start_folder, program_folder, false));
    EXPECT_TRUE(monitor_starts_at_login(start_folder, other_install));

    ASSERT_TRUE(set_monitor_start_at_login(start_folder, program_folder, true));
    EXPECT_TRUE(monitor_starts_at_login(start_folder, program_folder));
    EXPECT_FALSE(monitor_starts_at_login(start_folder, other_install));
}

TEST_F(autostart, a_start_folder_that_cannot_be_made_fails) {
    fs::create_directories(start_folder.parent_path());
    test::write_file(start_folder, "a file where the folder should be");
    EXPECT_FALSE(set_monitor_start_at_login(start_folder, program_folder, true));
    EXPECT_FALSE(monitor_starts_at_login(start_folder, program_folder));
    // No folder named by the system: nothing can be set, and nothing counts as on.
    EXPECT_FALSE(set_monitor_start_at_login({}, program_folder, true));
    EXPECT_FALSE(monitor_starts_at_login({}, program_folder));
}

} // namespace
} // namespace telmaris::platform
