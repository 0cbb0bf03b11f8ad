#include "platform/desktop_entry.h"

#include <gtest/gtest.h>
#include <string>

namespace telmaris::platform {
namespace {

struct exec_case {
    const char* program;
    const char* exec; // as it stands in the file
};

// Quoted only when needed; inside quotes a backslash takes four in the file, as the value's
// escape comes on top of the quoting.
TEST(desktop_entry, exec_value_quotes_and_escapes_as_the_format_says) {
    const exec_case cases[] = {
        {"/opt/telmaris/Monitor", "/opt/telmaris/Monitor"},
        {"/home/anna/Программы/Monitor", "/home/anna/Программы/Monitor"},
        {"/home/anna/My Telmaris/Monitor", "\"/home/anna/My Telmaris/Monitor\""},
        {"/a\"b/Monitor", "\"/a\\\\\"b/Monitor\""},
        {"/a\\b/Monitor", "\"/a\\\\\\\\b/Monitor\""},
        {"/$HOME/`x`/Monitor", "\"/\\\\$HOME/\\\\`x\\\\`/Monitor\""},
        {"/50%/Monitor", "/50%%/Monitor"},
        {"/it's (mine)/Monitor", "\"/it's (mine)/Monitor\""},
        {" /lead", "\" /lead\""},
    };
    for (const exec_case& c : cases) {
        EXPECT_EQ(desktop_exec_value(c.program), c.exec) << c.program;
    }
}

// What is written is read back as the same program, whatever its folder's name holds.
TEST(desktop_entry, an_exec_value_written_reads_back_as_its_program) {
    const char* programs[] = {
        "/home/anna/My Telmaris/Monitor", "/home/анна/Резервные копии/Monitor",
        "/a\"b$c`d\\e/Monitor",           "/tab\there/new\nline/Monitor",
        "/50% & more; *?#~<>|/Monitor",   "/it's/Monitor",
    };
    for (const char* program : programs) {
        const std::string entry =
            "[Desktop Entry]\nExec=" + desktop_exec_value(program) + "\nType=Application\n";
        const auto exec = desktop_entry_value(entry, "Exec");
        ASSERT_TRUE(exec.has_value()) << program;
        EXPECT_EQ(desktop_exec_program(*exec), program);
    }
}

TEST(desktop_entry, exec_program_is_the_first_word) {
    EXPECT_EQ(desktop_exec_program("/usr/bin/Monitor --once %U"), "/usr/bin/Monitor");
    EXPECT_EQ(desktop_exec_program("  \"/my dir/Monitor\" %f"), "/my dir/Monitor");
    EXPECT_EQ(desktop_exec_program("\"/my dir/Monitor"), std::nullopt);
    EXPECT_EQ(desktop_exec_program("   "), std::nullopt);
}

// Only the [Desktop Entry] group counts; spaces around `=`, comments and CR line ends do not.
TEST(desktop_entry, values_come_from_the_entry_group_only) {
    const std::string entry = "# Exec=/commented\r\n"
                              "[Desktop Action Other]\n"
                              "Exec=/other/action\n"
                              "[Desktop Entry]\r\n"
                              "Name = Telmaris\\sMonitor\r\n"
                              "Hidden=true\n"
                              "ExecNot=/no\n"
                              "[Another Group]\n"
                              "Exec=/after\n";
    EXPECT_EQ(desktop_entry_value(entry, "Name"), "Telmaris Monitor");
    EXPECT_EQ(desktop_entry_value(entry, "Hidden"), "true");
    EXPECT_EQ(desktop_entry_value(entry, "Exec"), std::nullopt);
}

} // namespace
} // namespace telmaris::platform
