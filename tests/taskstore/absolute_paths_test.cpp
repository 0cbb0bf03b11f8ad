/*
 * Runs is_absolute_path over a table in which each path is paired with the profile whose rules
 * judge it.
 */
#include "taskstore/absolute_paths.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

using platform::platform_profile;

// The profile belongs to the case because the same text can change its answer: C:\Docs is absolute
// on Windows and relative on POSIX.
struct path_case {
    const char* path;
    platform_profile profile;
    bool absolute;
};

TEST(is_absolute_path, only_a_rooted_path_of_the_profile_is_absolute) {
    const path_case cases[] = {
        {"/home/u/Docs", platform_profile::posix, true},
        {"/", platform_profile::posix, true},
        {"-sdel", platform_profile::posix, false},
        {"Docs/a", platform_profile::posix, false},
        {"./Docs", platform_profile::posix, false},
        {"", platform_profile::posix, false},
        {"C:\\Docs", platform_profile::posix, false},
        {"C:\\Docs", platform_profile::windows, true},
        {"d:\\", platform_profile::windows, true},
        {"\\\\server\\share\\Docs", platform_profile::windows, true},
        {"\\\\server\\share", platform_profile::windows, true},
        {"-sdel", platform_profile::windows, false},
        {"C:Docs", platform_profile::windows, false},
        {"C:/Docs", platform_profile::windows, false},
        {"\\Docs", platform_profile::windows, false},
        {"\\\\server", platform_profile::windows, false},
        {"\\\\server\\", platform_profile::windows, false},
        {"\\\\\\share", platform_profile::windows, false},
        {"\\\\?\\C:\\Docs", platform_profile::windows, false},
        {"\\\\.\\PhysicalDrive0", platform_profile::windows, false},
        {"/home/u", platform_profile::windows, false},
        {"1:\\Docs", platform_profile::windows, false},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_absolute_path(c.path, c.profile), c.absolute);
    }
}

} // namespace
} // namespace telmaris::taskstore
