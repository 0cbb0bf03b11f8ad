#include "platform/file_ops.h"
#include "tests/platform/real_run_support.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace telmaris::platform {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::temp_folder;
using test::write_file;

std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(file_ops, replace_file_whole_swaps_the_text_and_leaves_no_temporary_file) {
    const temp_folder folder;
    const fs::path file = folder / "task.ini";
    ASSERT_TRUE(replace_file_whole(file, "\"first\"\r\n"));
    ASSERT_TRUE(replace_file_whole(file, "\"Документы\"\r\n"));
    // The bytes are the code page's; the code page tests look at them.
    EXPECT_EQ(read_text_file(file).text, "\"Документы\"\r\n");
    EXPECT_EQ(entries_in(folder.path()), 1U);
}

TEST(file_ops, replace_file_whole_into_a_missing_folder_fails_cleanly) {
    const temp_folder folder;
    EXPECT_FALSE(replace_file_whole(folder / "gone" / "task.ini", "x"));
    EXPECT_EQ(entries_in(folder.path()), 0U);
}

TEST(file_ops, read_text_file_tells_missing_from_read) {
    const temp_folder folder;
    write_file(folder / "a.ini", "line\r\n");
    EXPECT_EQ(read_text_file(folder / "a.ini").outcome, read_outcome::ok);
    EXPECT_EQ(read_text_file(folder / "a.ini").text, "line\r\n");
    EXPECT_EQ(read_text_file(folder / "none.ini").outcome, read_outcome::not_found);
    EXPECT_EQ(read_text_file(folder.path()).outcome, read_outcome::failed);
}

#ifndef _WIN32
TEST(file_ops, delete_file_takes_only_a_regular_file_by_its_exact_name) {
    const temp_folder folder;
    write_file(folder / "*", "literal star");
    write_file(folder / "keep.txt", "keep");
    fs::create_directory(folder / "dir");
    fs::create_symlink(folder / "keep.txt", folder / "link");

    EXPECT_TRUE(delete_file(folder / "*"));
    EXPECT_FALSE(delete_file(folder / "*"));
    EXPECT_FALSE(delete_file(folder / "dir"));
    EXPECT_FALSE(delete_file(folder / "link"));
    EXPECT_EQ(file_text(folder / "keep.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(folder / "dir"));
}

TEST(file_ops, delete_files_in_leaves_folders_links_and_their_contents) {
    const temp_folder folder;
    const temp_folder outside;
    const fs::path copy = folder / "Docs_08.04.2021";
    fs::create_directories(copy / "sub");
    write_file(copy / "a.txt", "a");
    write_file(copy / ".hidden", "h");
    write_file(copy / "sub" / "deep.txt", "d");
    write_file(outside / "target.txt", "t");
    fs::create_symlink(outside / "target.txt", copy / "link");

    EXPECT_EQ(delete_files_in(copy), 2U);
    EXPECT_TRUE(fs::exists(copy / "sub" / "deep.txt"));
    EXPECT_TRUE(fs::is_symlink(copy / "link"));
    EXPECT_EQ(file_text(outside / "target.txt"), "t");
    EXPECT_EQ(delete_files_in(folder / "missing"), 0U);
}

#else
void add_attributes(const fs::path& path, DWORD attributes) {
    ASSERT_NE(::SetFileAttributesW(path.c_str(), ::GetFileAttributesW(path.c_str()) | attributes),
              0)
        << path_text(path);
}

// Windows file names cannot hold '*', so the twin shows that a pattern is no name.
TEST(file_ops, delete_file_takes_only_a_regular_file_by_its_exact_name) {
    const temp_folder folder;
    write_file(folder / "keep.txt", "keep");
    write_file(folder / "read-only.txt", "r");
    add_attributes(folder / "read-only.txt", FILE_ATTRIBUTE_READONLY);
    fs::create_directory(folder / "dir");

    EXPECT_FALSE(delete_file(folder / "*.txt"));
    EXPECT_TRUE(delete_file(folder / "read-only.txt"));
    EXPECT_FALSE(delete_file(folder / "read-only.txt"));
    EXPECT_FALSE(delete_file(folder / "dir"));
    EXPECT_EQ(file_text(folder / "keep.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(folder / "dir"));
}

TEST(file_ops, delete_files_in_takes_hidden_and_read_only_files_and_leaves_folders) {
    const temp_folder folder;
    const fs::path copy = folder / "Docs_08.04.2021";
    fs::create_directories(copy / "sub");
    write_file(copy / "a.txt", "a");
    write_file(copy / "hidden.txt", "h");
    add_attributes(copy / "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    write_file(copy / "read-only.txt", "r");
    add_attributes(copy / "read-only.txt", FILE_ATTRIBUTE_READONLY);
    write_file(copy / "sub" / "deep.txt", "d");

    EXPECT_EQ(delete_files_in(copy), 3U);
    EXPECT_TRUE(fs::exists(copy / "sub" / "deep.txt"));
    EXPECT_EQ(delete_files_in(folder / "missing"), 0U);
}
#endif

TEST(file_ops, remove_empty_directory_leaves_a_full_one) {
    const temp_folder folder;
    fs::create_directories(folder / "full");
    write_file(folder / "full" / "x", "x");
    fs::create_directories(folder / "empty");
    EXPECT_FALSE(remove_empty_directory(folder / "full"));
    EXPECT_TRUE(fs::exists(folder / "full" / "x"));
    EXPECT_TRUE(remove_empty_directory(folder / "empty"));
    EXPECT_FALSE(fs::exists(folder / "empty"));
}

#ifndef _WIN32
// A copy keeps its source's read-only folders. Root may remove anything, and the case is a
// user's, so when the test runs as root the work is done by a child running as nobody.
TEST(file_ops, delete_tree_removes_read_only_folders_too) {
    const temp_folder folder;
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::chown(folder.path().c_str(), nobody, nobody) != 0 ||
                                 ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            ::_exit(2);
        }
        std::error_code error;
        fs::create_directories(folder / "copy" / "locked" / "inner", error);
        write_file(folder / "copy" / "locked" / "inner" / "a.txt", "a");
        ::chmod((folder / "copy" / "locked" / "inner").c_str(), 0555);
        ::chmod((folder / "copy" / "locked").c_str(), 0555);
        const bool gone = delete_tree(folder / "copy") && !fs::exists(folder / "copy", error);
        ::_exit(gone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(file_ops, delete_tree_removes_a_link_but_not_what_it_points_to) {
    const temp_folder folder;
    const temp_folder outside;
    write_file(outside / "precious.txt", "p");
    fs::create_directories(folder / "copy" / "sub");
    write_file(folder / "copy" / "sub" / "a", "a");
    fs::create_directory_symlink(outside.path(), folder / "copy" / "link");

    EXPECT_TRUE(delete_tree(folder / "copy"));
    EXPECT_FALSE(fs::exists(folder / "copy"));
    EXPECT_EQ(file_text(outside / "precious.txt"), "p");
}
#else
// xcopy /k keeps read-only files, and a folder may carry the attribute too: neither may stop
// an old copy from going whole.
TEST(file_ops, delete_tree_removes_read_only_folders_too) {
    const temp_folder folder;
    const fs::path locked = folder / "copy" / "locked";
    fs::create_directories(locked / "inner");
    write_file(locked / "inner" / "a.txt", "a");
    add_attributes(locked / "inner" / "a.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    add_attributes(locked / "inner", FILE_ATTRIBUTE_READONLY);
    add_attributes(locked, FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(delete_tree(folder / "copy"));
    EXPECT_FALSE(fs::exists(folder / "copy"));
}
#endif

TEST(file_ops, program_folder_is_the_folder_of_the_running_program) {
    EXPECT_EQ(fs::canonical(program_folder()), fs::canonical(PLATFORM_TESTS_FOLDER));
}

TEST(file_ops, paths_keep_their_utf8_bytes) {
    const std::string name = "Мои документы/отчёт.txt";
    EXPECT_EQ(path_text(to_path(name)), name);
    EXPECT_EQ(to_path(name).filename().string(), "отчёт.txt");
}

} // namespace
} // namespace telmaris::platform
