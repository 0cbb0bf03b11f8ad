/*
 * Builds real folders in a temporary folder and asks relation_of how one path lies to another, so
 * the answers rest on the disk as well as on the spelling. One test runs a table of path pairs in
 * which some names do not exist yet. The other puts a folder link in the way, made by
 * make_folder_link, which has one body for Windows and one for the rest. Where no link can be
 * made, that test is skipped with the reason.
 */
#include "platform/file_ops.h"
#include "platform/path_overlap.h"
#include "platform/profile.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

namespace telmaris::platform {
namespace {

namespace fs = std::filesystem;

// A link to a folder, or the reason none can be made here.
#ifdef _WIN32
std::optional<std::string> make_folder_link(const fs::path& target, const fs::path& link) {
    // The link comes first and its target second, the reverse of create_directory_symlink below.
    // The second flag lets an account without administrator rights make the link when Windows is
    // in developer mode.
    if (::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY |
                                  SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0) {
        return "error " + std::to_string(::GetLastError());
    }
    // Wine's CreateSymbolicLinkW says it made the link and makes nothing.
    if (::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return std::string("the link was reported made, but there is none");
    }
    return std::nullopt;
}
#else
std::optional<std::string> make_folder_link(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return error ? std::optional<std::string>(error.message()) : std::nullopt;
}
#endif

// Paths under one folder that has "x/docs" and "x/doc" in it; other names do not exist yet.
TEST(path_overlap, paths_are_compared_name_by_name_as_resolved) {
    const test::temp_folder folder;
    fs::create_directories(folder / "x" / "docs" / "inner");
    fs::create_directories(folder / "x" / "doc");
    const bool windows = native_profile() == platform_profile::windows;
    // A string of the path's own character type, wide on Windows, so that it can be added to
    // native() on either system.
    const fs::path::string_type separator(1, fs::path::preferred_separator);
    struct overlap_case {
        const char* name;
        fs::path a;
        fs::path b;
        path_relation expected;
    };
    // The expected value tells how a lies to b: "x" against "x/docs" is around, and swapped it
    // would be inside. "x/doc" is a prefix of "x/docs" as text, yet they are apart, since whole
    // names are compared.
    const overlap_case cases[] = {
        {"equal", folder / "x" / "docs", folder / "x" / "docs", path_relation::same},
        {"inside", folder / "x" / "docs" / "inner", folder / "x" / "docs", path_relation::inside},
        {"containing", folder / "x", folder / "x" / "docs", path_relation::around},
        {"not there yet, inside", folder / "x" / "docs" / "new" / "deeper", folder / "x" / "docs",
         path_relation::inside},
        {"sibling with a common prefix", folder / "x" / "doc", folder / "x" / "docs",
         path_relation::apart},
        {"sibling not there yet", folder / "x" / "docs_24.12.2026", folder / "x" / "docs",
         path_relation::apart},
        {"trailing separators", (folder / "x" / "docs").native() + separator + separator,
         folder / "x" / "docs", path_relation::same},
        {"dot and dot-dot", folder / "x" / "doc" / ".." / "docs" / ".", folder / "x" / "docs",
         path_relation::same},
        {"an empty path", fs::path(), folder / "x", path_relation::apart},
        {"other case", folder / "X" / "DOCS", folder / "x" / "docs",
         windows ? path_relation::same : path_relation::apart},
    };
    for (const overlap_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(relation_of(c.a, c.b), c.expected);
    }
}

// A destination reached through a link into the source is inside it, however it is written.
TEST(path_overlap, a_link_that_leads_inside_the_source_is_followed) {
    const test::temp_folder folder;
    fs::create_directories(folder / "x" / "docs" / "inner");
    if (const std::optional<std::string> why =
            make_folder_link(folder / "x" / "docs" / "inner", folder / "shortcut")) {
        GTEST_SKIP() << "no folder link can be made here: " << *why;
    }
    // The link leads to "x/docs/inner", so "shortcut/docs" resolves to "x/docs/inner/docs", which
    // does not exist but lies inside "x/docs". Compared as written, the two paths would be apart.
    EXPECT_EQ(relation_of(folder / "shortcut" / "docs", folder / "x" / "docs"),
              path_relation::inside)
        << path_text(resolved_path(folder / "shortcut" / "docs"));
    EXPECT_EQ(relation_of(folder / "shortcut", folder / "x"), path_relation::inside);
    EXPECT_EQ(relation_of(folder / "x", folder / "shortcut"), path_relation::around);
}

} // namespace
} // namespace telmaris::platform
