// The Startup folder's shortcut and the Start menu's, as the shell reads them back.
#include "platform/autostart.h"
#include "platform/shell_link_win.h"
#include "platform/start_menu_win.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <optional>

namespace telmaris::platform {
namespace {

namespace fs = std::filesystem;

TEST(autostart_win, the_shortcut_starts_this_folders_monitor) {
    const test::temp_folder home;
    const fs::path start_folder = home / "Startup";
    const fs::path program_folder = home / L"Программы Telmaris";
    ASSERT_TRUE(set_monitor_start_at_login(start_folder, program_folder, true));
    EXPECT_EQ(login_entry(start_folder), start_folder / L"Telmaris Monitor.lnk");
    const std::optional<fs::path> target =
        shell_link_target(start_folder / L"Telmaris Monitor.lnk");
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(*target, program_folder / L"Monitor.exe");
    EXPECT_EQ(test::names_in(start_folder), std::vector<std::string>{"Telmaris Monitor.lnk"});
}

TEST(autostart_win, the_startup_folder_is_the_users) {
    const fs::path folder = login_start_folder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    // Wine spells it StartUp.
    EXPECT_TRUE(same_file_path(folder.filename(), L"Startup")) << folder;
}

// Made at the first start only: once the folder is there, what the user left in it stays so.
TEST(start_menu_win, the_shortcuts_are_made_once) {
    const test::temp_folder home;
    const fs::path menu = home / "Programs" / "Telmaris";
    const fs::path program_folder = home / L"Программы Telmaris";
    fs::create_directories(menu.parent_path());
    ASSERT_TRUE(add_start_menu_shortcuts(menu, program_folder));
    EXPECT_EQ(shell_link_target(menu / L"Telmaris Config.lnk"), program_folder / L"Config.exe");
    EXPECT_EQ(shell_link_target(menu / L"Telmaris Monitor.lnk"), program_folder / L"Monitor.exe");

    fs::remove(menu / L"Telmaris Monitor.lnk");
    EXPECT_TRUE(add_start_menu_shortcuts(menu, program_folder));
    EXPECT_EQ(test::names_in(menu), std::vector<std::string>{"Telmaris Config.lnk"});
    EXPECT_EQ(start_menu_folder().filename(), L"Telmaris");
}

// A moved program folder: the shortcuts there are pointed at the new one, a removed one stays
// removed.
TEST(start_menu_win, pointing_the_shortcuts_here) {
    const test::temp_folder home;
    const fs::path menu = home / "Programs" / "Telmaris";
    const fs::path old_folder = home / L"Telmaris 1.0";
    const fs::path new_folder = home / L"Программы Telmaris 1.1";
    fs::create_directories(menu.parent_path());
    ASSERT_TRUE(add_start_menu_shortcuts(menu, old_folder));
    fs::remove(menu / L"Telmaris Monitor.lnk");

    EXPECT_EQ(start_menu_elsewhere(menu, old_folder), std::nullopt);
    EXPECT_EQ(start_menu_elsewhere(menu, new_folder), old_folder);
    ASSERT_TRUE(point_start_menu_at(menu, new_folder));
    EXPECT_EQ(shell_link_target(menu / L"Telmaris Config.lnk"), new_folder / L"Config.exe");
    EXPECT_EQ(test::names_in(menu), std::vector<std::string>{"Telmaris Config.lnk"});
    EXPECT_EQ(start_menu_elsewhere(menu, new_folder), std::nullopt);
}

} // namespace
} // namespace telmaris::platform
