#include "config/opened_versions.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace telmaris::config {
namespace {

namespace fs = std::filesystem;

// Ours go, read-only file and all; another's folder, and what a link of our name points at, stay.
TEST(opened_versions, only_our_folders_go_and_no_link_is_followed) {
    test::temp_folder temporary;
    const fs::path ours = temporary / "telmaris-version-Ab12Cd";
    for (const char* folder : {"telmaris-version-Ab12Cd", "other-version-1", "elsewhere"}) {
        fs::create_directory(temporary / folder);
    }
    test::write_file(ours / "notes.txt", "one");
    fs::permissions(ours / "notes.txt", fs::perms::owner_read);
    test::write_file(temporary / "other-version-1" / "keep.txt", "keep");
    test::write_file(temporary / "elsewhere" / "keep.txt", "keep");
    std::error_code error;
    fs::create_directory_symlink(temporary / "elsewhere", temporary / "telmaris-version-link",
                                 error);
    // Windows may refuse links to a user without the right: the rest is still held to.
    const bool linked = !error;

    remove_opened_versions(temporary.path());

    EXPECT_FALSE(fs::exists(ours));
    EXPECT_EQ(test::file_text(temporary / "other-version-1" / "keep.txt"), "keep");
    EXPECT_EQ(test::file_text(temporary / "elsewhere" / "keep.txt"), "keep");
    if (linked) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(temporary / "telmaris-version-link")));
    }
    EXPECT_FALSE(remove_opened_version(temporary / "other-version-1"));
    EXPECT_TRUE(fs::exists(temporary / "other-version-1" / "keep.txt"));
}

} // namespace
} // namespace telmaris::config
