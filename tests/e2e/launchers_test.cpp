// The desktop's launchers from the install step, written into a temporary XDG_DATA_HOME.
#include "platform/desktop_entry.h"
#include "platform/file_ops.h"
#include "tests/support/environment_variable.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace telmaris::test {
namespace {

namespace fs = std::filesystem;
using platform::desktop_entry_value;

// Undoes the entry's quoting in two steps: first the value of Exec, then the program within it. An
// entry with no Exec value gives nullopt, which equals no path, so the caller's comparison fails.
std::optional<std::string> exec_program(const std::string& entry) {
    const std::optional<std::string> exec = desktop_entry_value(entry, "Exec");
    return exec ? platform::desktop_exec_program(*exec) : std::nullopt;
}

// Points XDG_DATA_HOME at a folder below a temporary home. The members are initialised in the
// order they are declared, and each is built from the one above, so they must stay in this order.
// The data folder is only named here, not created.
class launchers : public ::testing::Test {
protected:
    temp_folder home;
    fs::path data = home / "data";
    environment_variable data_home{"XDG_DATA_HOME", platform::path_text(data)};

    std::string launcher(const char* name) const { return file_text(data / "applications" / name); }
};

TEST_F(launchers, cmake_install_gives_launchers_for_the_program_folder) {
    // A space and Cyrillic letters in the prefix make the installed launchers depend on correct
    // quoting and encoding.
    const fs::path prefix = home / platform::to_path("Мои программы") / "Telmaris";
    ASSERT_EQ(run_program(CMAKE_COMMAND, {"--install", BUILD_FOLDER, "--prefix", prefix}, {}, 120),
              0);
    for (const auto& [file, program] : {std::pair{"telmaris-config.desktop", "Config"},
                                        std::pair{"telmaris-monitor.desktop", "Monitor"}}) {
        const std::string entry = launcher(file);
        // Compared after decoding, so the test holds the launcher to the path it names and not to
        // one particular way of quoting it.
        EXPECT_EQ(exec_program(entry), platform::path_text(prefix / program)) << entry;
        EXPECT_TRUE(fs::is_regular_file(prefix / program)) << program;
        EXPECT_EQ(desktop_entry_value(entry, "Type"), "Application");
        EXPECT_EQ(desktop_entry_value(entry, "Icon"), "telmaris");
        EXPECT_EQ(desktop_entry_value(entry, "Name"), std::string("Telmaris ") + program);
        EXPECT_EQ(run_program(DESKTOP_FILE_VALIDATE, {data / "applications" / file}), 0) << entry;
    }
    const std::string icon = file_text(data / "icons/hicolor/scalable/apps/telmaris.svg");
    // Two empty texts would also compare equal, so the installed icon must first be shown to have
    // content.
    EXPECT_FALSE(icon.empty());
    EXPECT_EQ(icon, file_text(fs::path(SOURCE_FOLDER) / "resources/telmaris.svg"));
}

// A staged install, as a package is made, leaves the user's menu alone.
TEST_F(launchers, a_staged_install_writes_none) {
    // CMake puts DESTDIR in front of the prefix: /opt/telmaris becomes stage/opt/telmaris below
    // the temporary home, and the real /opt is not touched.
    const environment_variable staging("DESTDIR", platform::path_text(home / "stage"));
    ASSERT_EQ(run_program(CMAKE_COMMAND, {"--install", BUILD_FOLDER, "--prefix", "/opt/telmaris"},
                          {}, 120),
              0);
    EXPECT_TRUE(fs::is_regular_file(home / "stage/opt/telmaris/Monitor"));
    // The fixture never creates this folder, so finding it would mean that the install had written
    // launchers or an icon.
    EXPECT_FALSE(fs::exists(data));
}

// The script's own quoting is read back by the format's rules, whatever the folder is called.
TEST_F(launchers, the_script_names_any_program_folder) {
    const char* names[] = {"My Telmaris", "it's \"mine\" $HOME `x` 50%", "back\\slash;&|<>*?#~()",
                           "Резервные копии"};
    const fs::path script = fs::path(SOURCE_FOLDER) / "scripts/install_launchers.sh";
    for (const char* name : names) {
        // Only the path is made, not the folder, so the script has to write its launchers without
        // finding the programs there.
        const fs::path folder = home / platform::to_path(name);
        ASSERT_EQ(run_program(script, {folder}), 0) << name;
        // Each round replaces the same two launchers, so a name left over from the round before
        // would fail here.
        EXPECT_EQ(exec_program(launcher("telmaris-monitor.desktop")),
                  platform::path_text(folder / "Monitor"))
            << launcher("telmaris-monitor.desktop");
        EXPECT_EQ(exec_program(launcher("telmaris-config.desktop")),
                  platform::path_text(folder / "Config"));
    }
    // Each file was written whole: nothing is left beside the two.
    EXPECT_EQ(names_in(data / "applications"),
              (std::vector<std::string>{"telmaris-config.desktop", "telmaris-monitor.desktop"}));
}

} // namespace
} // namespace telmaris::test
