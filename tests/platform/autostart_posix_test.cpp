// The XDG autostart entry itself: where it lies, what it holds, and which entries count as on.
#include "platform/autostart.h"
#include "platform/desktop_entry.h"
#include "platform/file_ops.h"
#include "platform/start_menu.h"
#include "tests/support/environment_variable.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

namespace telmaris::platform {
namespace {

namespace fs = std::filesystem;

TEST(autostart_posix, the_start_folder_follows_the_base_directory_rules) {
    struct folder_case {
        std::optional<std::string> config_home;
        std::optional<std::string> home;
        fs::path expected;
    };
    const folder_case cases[] = {
        {"/tmp/anna config", "/home/anna", "/tmp/anna config/autostart"},
        {std::nullopt, "/home/anna", "/home/anna/.config/autostart"},
        {"", "/home/anna", "/home/anna/.config/autostart"},
        // A relative path is not taken from the environment.
        {"relative/config", "/home/anna", "/home/anna/.config/autostart"},
        {std::nullopt, std::nullopt, fs::path()},
    };
    for (const folder_case& c : cases) {
        const test::environment_variable config_home("XDG_CONFIG_HOME", c.config_home);
        const test::environment_variable home("HOME", c.home);
        EXPECT_EQ(login_start_folder(), c.expected) << c.config_home.value_or("(unset)");
    }
}

// The entry starts the folder's Monitor however the folder is named, after a short delay, with
// our icon; its name is the one the desktop looks up, and the desktop's checker takes it.
TEST(autostart_posix, the_entry_names_this_folders_monitor) {
    const char* folder_names[] = {"Программы Telmaris", "it's \"mine\" $HOME 50%", "back\\slash"};
    for (const char* name : folder_names) {
        const test::temp_folder home;
        const fs::path program_folder = home / to_path(name);
        ASSERT_TRUE(set_monitor_start_at_login(home.path(), program_folder, true));
        EXPECT_EQ(login_entry(home.path()), home / "telmaris-monitor.desktop");
        const std::string entry = test::file_text(home / "telmaris-monitor.desktop");
        const std::optional<std::string> exec = desktop_entry_value(entry, "Exec");
        ASSERT_TRUE(exec.has_value()) << entry;
        EXPECT_EQ(desktop_exec_program(*exec), path_text(program_folder / "Monitor")) << entry;
        EXPECT_EQ(desktop_entry_value(entry, "Type"), "Application");
        EXPECT_EQ(desktop_entry_value(entry, "Icon"), "telmaris");
        EXPECT_EQ(desktop_entry_value(entry, "Name"), "Telmaris Monitor");
        EXPECT_EQ(desktop_entry_value(entry, "X-GNOME-Autostart-Delay"), "10");
        EXPECT_EQ(desktop_entry_value(entry, "Hidden"), std::nullopt);
        EXPECT_EQ(test::run_program(DESKTOP_FILE_VALIDATE, {home / "telmaris-monitor.desktop"}), 0)
            << entry;
    }
}

// GLib, which most desktops start their entries through, starts this folder's Monitor from it:
// here a stand-in that writes down the path it was started by.
TEST(autostart_posix, the_desktop_starts_the_entrys_monitor) {
    const test::temp_folder home;
    const fs::path program_folder = home / to_path("Мои программы/it's \"mine\" $HOME back\\slash");
    fs::create_directories(program_folder);
    const fs::path started = home / "started";
    test::write_file(program_folder / "Monitor",
                     "#!/bin/sh\nprintf '%s' \"$0\" > '" + path_text(started) + "'\n");
    fs::permissions(program_folder / "Monitor", fs::perms::owner_all);
    ASSERT_TRUE(set_monitor_start_at_login(home.path(), program_folder, true));

    ASSERT_EQ(test::run_program(GIO, {"launch", login_entry(home.path())}), 0);
    ASSERT_TRUE(test::eventually([&] { return !test::file_text(started).empty(); }));
    EXPECT_EQ(test::file_text(started), path_text(program_folder / "Monitor"));
}

// An entry the user or the desktop switched off, or one whose Exec cannot be read, is not on.
TEST(autostart_posix, an_entry_switched_off_or_unreadable_is_not_on) {
    const test::temp_folder home;
    const fs::path program_folder = home / "Telmaris";
    const std::string exec = "Exec=" + desktop_exec_value(path_text(program_folder / "Monitor"));
    struct entry_case {
        std::string text;
        bool on;
    };
    const entry_case cases[] = {
        {"[Desktop Entry]\nType=Application\n" + exec + "\n", true},
        {"[Desktop Entry]\n" + exec + " --minimized\n", true},
        {"[Desktop Entry]\n" + exec + "\nHidden=true\n", false},
        {"[Desktop Entry]\n" + exec + "\nHidden=false\n", true},
        {"[Desktop Entry]\n" + exec + "\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=\"" + path_text(program_folder / "Monitor") + "\n", false},
        {"[Desktop Entry]\nType=Application\n", false},
        {"[Other]\n" + exec + "\n", false},
    };
    for (const entry_case& c : cases) {
        test::write_file(home / "telmaris-monitor.desktop", c.text);
        EXPECT_EQ(monitor_starts_at_login(home.path(), program_folder), c.on) << c.text;
    }
}

TEST(start_menu_posix, the_entries_folder_follows_the_base_directory_rules) {
    const std::pair<std::optional<std::string>, fs::path> cases[] = {
        {"/tmp/anna data", "/tmp/anna data/applications"},
        {std::nullopt, "/home/anna/.local/share/applications"},
        {"relative/data", "/home/anna/.local/share/applications"},
    };
    const test::environment_variable home("HOME", "/home/anna");
    for (const auto& [data_home, expected] : cases) {
        const test::environment_variable data("XDG_DATA_HOME", data_home);
        EXPECT_EQ(start_menu_folder(), expected) << data_home.value_or("(unset)");
    }
}

// Only the Exec key of the entry's own group changes: the user's or the desktop's other lines,
// an action's Exec among them, stay as they were.
TEST(start_menu_posix, pointing_an_entry_here_changes_its_exec_alone) {
    const test::temp_folder menu;
    const test::temp_folder home;
    const fs::path old_folder = home / "Telmaris 1.0";
    const fs::path new_folder = home / "Telmaris 1.1";
    const std::string rest = "Type=Application\n# the user's note\nName[ru]=Конфигуратор\n";
    test::write_file(menu / "telmaris-config.desktop",
                     "[Desktop Entry]\n" + rest + "Exec=\"" + path_text(old_folder / "Config") +
                         "\"\n[Desktop Action new]\nExec=/usr/bin/true\n");

    EXPECT_EQ(start_menu_elsewhere(menu.path(), old_folder / "."), std::nullopt);
    EXPECT_EQ(start_menu_elsewhere(menu.path(), new_folder), old_folder);
    // Monitor's entry was removed by the user: it stays so.
    ASSERT_TRUE(point_start_menu_at(menu.path(), new_folder));
    EXPECT_EQ(test::file_text(menu / "telmaris-config.desktop"),
              "[Desktop Entry]\n" + rest + "Exec=\"" + path_text(new_folder / "Config") +
                  "\"\n[Desktop Action new]\nExec=/usr/bin/true\n");
    EXPECT_FALSE(fs::exists(menu / "telmaris-monitor.desktop"));
    EXPECT_EQ(start_menu_elsewhere(menu.path(), new_folder), std::nullopt);
    EXPECT_EQ(start_menu_elsewhere(menu / "none", new_folder), std::nullopt);
}

} // namespace
} // namespace telmaris::platform
