/*
 * Checks how a copy's name is put together from its source's name, an optional day and an optional
 * archive ending, and how such a name is read back. The first test builds and reads from the same
 * rows, so a change to one side alone shows up here. The later tables cover near misses, the match
 * against one destination's form, the ending chosen from a command, working names and the joining
 * of folder and name. The tests work on literals, create no files and need no order.
 */
#include "jobs/copy_names.h"

#include <gtest/gtest.h>

namespace telmaris::jobs {
namespace {

using platform::platform_profile;

TEST(copy_names, each_form_reads_back_as_the_day_and_ending_it_was_made_with) {
    // The order is year, month, day, while the name shows the day first: {2026, 12, 24} is written
    // as 24.12.2026.
    constexpr copy_day made{2026, 12, 24};
    const std::pair<copy_name_form, const char*> cases[] = {
        {{"Docs", false, ""}, "Docs"},
        {{"Docs", true, ""}, "Docs_24.12.2026"},
        {{"Docs", false, ".7z"}, "Docs.7z"},
        {{"Docs", true, ".rar"}, "Docs_24.12.2026.rar"},
        {{"my docs.old", true, ""}, "my docs.old_24.12.2026"},
    };
    for (const auto& [form, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(copy_name(form, made), name);
        // The reader is given the source's name because a copy's name alone does not tell where it
        // ends: the dot in "my docs.old" belongs to the source and starts no ending.
        const std::optional<read_copy_name> read = read_copy_name_of(name, form.source_name);
        ASSERT_TRUE(read);
        // An undated name has to read back as no day at all, not as some default day.
        EXPECT_EQ(read->day, form.dated ? std::optional(made) : std::nullopt);
        EXPECT_EQ(read->ending, form.ending);
        EXPECT_TRUE(is_copy_name(name, form));
    }
}

TEST(copy_names, near_misses_are_no_copy_of_the_source) {
    // Each row breaks a rule of the reader: the day must exist in the calendar, its fields have
    // two, two and four digits, at most one known ending may follow, nothing may come after it,
    // and letter case counts. 1900 is divisible by 100 but not by 400, so it has no 29 February.
    const char* const refused[] = {"Docs_31.02.2026",
                                   "Docs_29.02.2023",
                                   "Docs_29.02.1900",
                                   "Docs_00.01.2026",
                                   "Docs_01.13.2026",
                                   "Docs_24.12.0000",
                                   "Docs_1.1.2026",
                                   "Docs_24.12.26",
                                   "Docs_24-12-2026",
                                   "Docs_24.12.2026 ",
                                   "Docs ",
                                   "Docs_24.12.2026.zip",
                                   "Docs.zip",
                                   "Docs.7z.rar",
                                   "Docs_24.12.2026_24.12.2026",
                                   "Docsx",
                                   "docs",
                                   "Docs_24.12.2026.7z/x"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_copy_name_of(name, "Docs"), std::nullopt);
    }
    // Leap days that exist.
    EXPECT_TRUE(is_copy_name("Docs_29.02.2024", {"Docs", true, ""}));
    // 2000 is divisible by 400, so it is a leap year where 1900 above is not.
    EXPECT_TRUE(is_copy_name("Docs_29.02.2000", {"Docs", true, ""}));
}

TEST(copy_names, a_name_of_the_source_is_one_of_a_destination_only_in_its_own_form) {
    // A name can be a good copy name of the source and still not belong to this form. "Docs.7z"
    // reads back well for "Docs", but a form with the ending ".rar", or with none, must not count
    // it as its own.
    const std::tuple<const char*, copy_name_form, bool> cases[] = {
        {"Docs", {"Docs", true, ""}, false},
        {"Docs_24.12.2026", {"Docs", false, ""}, false},
        {"Docs.7z", {"Docs", false, ".rar"}, false},
        {"Docs.7z", {"Docs", false, ""}, false},
        {"Docs", {"Docs", false, ".7z"}, false},
        {"Docs_24.12.2026.7z", {"Docs", true, ".7z"}, true},
    };
    for (const auto& [name, form, is_one] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(is_copy_name(name, form), is_one);
    }
}

TEST(copy_names, the_archive_ending_is_rar_only_when_the_command_holds_the_token) {
    // The token is looked for with its letter case: WinRAR\Rar.exe gives ".7z". The last row
    // passes another token, so rar.exe without "winrar" gives ".7z" too.
    const std::tuple<const char*, std::string_view, std::string_view> cases[] = {
        {"/usr/bin/rar a", archive_token, ".rar"},
        {R"(C:\Program Files\winrar\winrar.exe a -r)", archive_token, ".rar"},
        {R"(C:\Program Files\WinRAR\Rar.exe a)", archive_token, ".7z"},
        {"7z a -mx=9", archive_token, ".7z"},
        {R"(C:\Tools\rar.exe a)", "winrar", ".7z"},
    };
    for (const auto& [command, token, ending] : cases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(archive_ending(command, token), ending);
        EXPECT_TRUE(is_archive_ending(ending));
    }
    // An empty ending is valid in a form, where it means no archive, but it is not an archive
    // ending.
    EXPECT_FALSE(is_archive_ending(".zip"));
    EXPECT_FALSE(is_archive_ending(""));
}

TEST(copy_names, our_working_names_are_never_copies_and_a_deleting_one_names_its_job) {
    // A deleting prefix with nothing after it is no working name and has no id. The other working
    // names give an empty id even when a number follows, as in ".telmaris-replaced-17".
    const std::tuple<const char*, bool, const char*> cases[] = {
        {".telmaris-unfinished-17", true, ""}, {".tu-0123abcd", true, ""},
        {".telmaris-replaced-17", true, ""},   {".telmaris-deleting-17", true, "17"},
        {".telmaris-deleting-", false, ""},    {"Docs_24.12.2026", false, ""},
    };
    for (const auto& [name, ours, id] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(is_working_name(name), ours);
        EXPECT_EQ(deleting_id(name), id);
    }
    EXPECT_EQ(deleting_id(deleting_name("17")), "17");
}

TEST(copy_names, a_copy_path_is_its_destination_then_its_name) {
    // A separator goes in only where one is needed: "/" and "rclone:nas:" take the name directly.
    // A remote path is joined with "/" under the Windows profile as well.
    const std::tuple<const char*, platform_profile, const char*> cases[] = {
        {"/b", platform_profile::posix, "/b/Docs"},
        {"/", platform_profile::posix, "/Docs"},
        {R"(D:\Backup)", platform_profile::windows, R"(D:\Backup\Docs)"},
        {"rclone:nas:", platform_profile::windows, "rclone:nas:Docs"},
        {"rclone:nas:b/c", platform_profile::windows, "rclone:nas:b/c/Docs"},
    };
    for (const auto& [folder, profile, path] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(copy_path_in(folder, "Docs", profile), path);
    }
    EXPECT_EQ(source_name(R"(C:\Users\u\Docs)", platform_profile::windows), "Docs");
    EXPECT_EQ(source_name("/home/u/Docs", platform_profile::posix), "Docs");
}

} // namespace
} // namespace telmaris::jobs
