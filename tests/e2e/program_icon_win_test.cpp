// Both programs carry our icon, as Explorer and the taskbar read it from their resources.
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

// After windows.h, whose definitions it needs.
#include <shellapi.h>

namespace {

TEST(program_icon_win, both_executables_carry_our_icon) {
    for (const char* program : {CONFIG_BINARY, MONITOR_BINARY}) {
        const std::wstring path = telmaris::platform::to_path(program).wstring();
        // Asked for index -1, the shell counts the icons a file holds.
        EXPECT_EQ(::ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1U) << program;
    }
}

} // namespace
