/*
 * Runs the file operations on real files and folders, and checks both what they return and what is
 * left on disk afterwards. The tests that touch the disk build a small tree in a temp_folder, make
 * the call, then read the tree back. Where links or replaced entries are at stake, a second folder
 * or file serves as a canary whose text must come through unchanged. Deletion has one version of
 * its tests for POSIX and one for Windows under the same names, since permissions, links and legal
 * file names differ there.
 */
#include "platform/entry_move.h"
#include "platform/file_ops.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string_view>
#ifdef _WIN32
#include "tests/platform/directory_links_win.h"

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

// Counts the folder's direct entries, not those of its subfolders; a default-made iterator is the
// end of the listing. Hidden names count too, so a leftover temporary file shows up as one entry
// too many.
std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(file_ops, replace_file_whole_swaps_the_text_and_leaves_no_temporary_file) {
    const temp_folder folder;
    const fs::path file = folder / "task.ini";
    // The first write makes the file and the second replaces it, so both starting states are
    // covered.
    ASSERT_TRUE(replace_file_whole(file, "\"first\"\r\n"));
    ASSERT_TRUE(replace_file_whole(file, "\"Документы\"\r\n"));
    // The bytes are the code page's; the code page tests look at them.
    EXPECT_EQ(read_text_file(file).text, "\"Документы\"\r\n");
    EXPECT_EQ(entries_in(folder.path()), 1U);
}

TEST(file_ops, replace_file_whole_into_a_missing_folder_fails_cleanly) {
    const temp_folder folder;
    // The missing parent must not be made on the way: the count of 0 below would catch a created
    // "gone" as well as a stray temporary.
    EXPECT_FALSE(replace_file_whole(folder / "gone" / "task.ini", "x"));
    EXPECT_EQ(entries_in(folder.path()), 0U);
}

TEST(file_ops, read_text_file_tells_missing_from_read) {
    const temp_folder folder;
    write_file(folder / "a.ini", "line\r\n");
    EXPECT_EQ(read_text_file(folder / "a.ini").outcome, read_outcome::ok);
    EXPECT_EQ(read_text_file(folder / "a.ini").text, "line\r\n");
    EXPECT_EQ(read_text_file(folder / "none.ini").outcome, read_outcome::not_found);
    // A folder exists but has no text to read, so it is told apart from a missing file: failed,
    // not not_found.
    EXPECT_EQ(read_text_file(folder.path()).outcome, read_outcome::failed);
}

#ifndef _WIN32
TEST(file_ops, delete_file_takes_only_a_regular_file_by_its_exact_name) {
    const temp_folder folder;
    // On POSIX a star is an ordinary character in a name, so a file can really be called that.
    write_file(folder / "*", "literal star");
    write_file(folder / "keep.txt", "keep");
    fs::create_directory(folder / "dir");
    fs::create_symlink(folder / "keep.txt", folder / "link");

    EXPECT_TRUE(delete_file(folder / "*"));
    // The star file is gone by now, so a call that expanded the name as a pattern would find
    // keep.txt here and succeed.
    EXPECT_FALSE(delete_file(folder / "*"));
    EXPECT_FALSE(delete_file(folder / "dir"));
    // The link leads to a regular file, yet is refused: the type is that of the entry itself, not
    // of what it points to.
    EXPECT_FALSE(delete_file(folder / "link"));
    EXPECT_EQ(file_text(folder / "keep.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(folder / "dir"));
}

// A copy keeps its source's read-only folders. Root may remove anything, and the case is a
// user's, so when the test runs as root the work is done by a child running as nobody.
TEST(file_ops, delete_child_removes_read_only_folders_too) {
    const temp_folder folder;
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        // The order matters: the folder is handed over while still root, and the group is changed
        // before the user, because after setuid the process may no longer change its group. Exit
        // code 2 marks a failed setup, apart from 1 for a failed deletion.
        if (::geteuid() == 0 && (::chown(folder.path().c_str(), nobody, nobody) != 0 ||
                                 ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            ::_exit(2);
        }
        std::error_code error;
        // The tree is filled before its modes drop to 0555, since an ordinary user can neither add
        // nor remove entries in a folder without its write bit. The same rule is what delete_child
        // has to overcome, at two levels.
        fs::create_directories(folder / "copy" / "locked" / "inner", error);
        write_file(folder / "copy" / "locked" / "inner" / "a.txt", "a");
        ::chmod((folder / "copy" / "locked" / "inner").c_str(), 0555);
        ::chmod((folder / "copy" / "locked").c_str(), 0555);
        // The child reports through its exit code, as a gtest failure recorded in it would not
        // reach the parent. It leaves by _exit, so no destructor runs there and the folder stays
        // the parent's to clean up.
        const bool gone =
            delete_child(folder.path(), "copy") && !fs::exists(folder / "copy", error);
        ::_exit(gone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(file_ops, delete_child_removes_links_as_links_and_nothing_outside_its_folder) {
    const temp_folder folder;
    const temp_folder outside;
    write_file(outside / "precious.txt", "p");
    fs::create_directories(folder / "copy" / "sub");
    write_file(folder / "copy" / "sub" / "a", "a");
    fs::create_directory_symlink(outside.path(), folder / "copy" / "link");
    fs::create_directory_symlink(outside.path(), folder / "planted");

    EXPECT_TRUE(delete_child(folder.path(), "copy"));
    EXPECT_FALSE(fs::exists(folder / "copy"));
    EXPECT_TRUE(delete_child(folder.path(), "planted"));
    // symlink_status looks at the link itself; a plain exists would follow it, and would call a
    // dangling link absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "planted")));
    using namespace std::string_view_literals;
    // The sv suffix keeps the length, so the last name reaches the call as three characters with
    // the zero inside; as a C string it would end at "a". "copy/../.." would climb to the parent
    // of the folder.
    for (const std::string_view not_a_name : {""sv, "."sv, ".."sv, "copy/../.."sv, "a\0b"sv}) {
        SCOPED_TRACE(std::string(not_a_name));
        EXPECT_FALSE(delete_child(folder.path(), not_a_name));
    }
    EXPECT_EQ(file_text(outside / "precious.txt"), "p");
}
#else
// Adds to the attributes the entry already has instead of replacing them. It returns void because
// ASSERT_NE needs that, and a failure here leaves this helper, not the test that called it.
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

    // Read as a pattern, this would match both text files, and keep.txt is checked at the end.
    EXPECT_FALSE(delete_file(folder / "*.txt"));
    // Windows refuses a plain delete of a file with the read-only attribute, so success here means
    // the attribute was dealt with.
    EXPECT_TRUE(delete_file(folder / "read-only.txt"));
    EXPECT_FALSE(delete_file(folder / "read-only.txt"));
    EXPECT_FALSE(delete_file(folder / "dir"));
    EXPECT_EQ(file_text(folder / "keep.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(folder / "dir"));
}

// xcopy /k keeps read-only files, and a folder may carry the attribute too: neither may stop
// an old copy from going whole.
TEST(file_ops, delete_child_removes_read_only_folders_too) {
    const temp_folder folder;
    const fs::path locked = folder / "copy" / "locked";
    fs::create_directories(locked / "inner");
    write_file(locked / "inner" / "a.txt", "a");
    // Hidden as well as read-only, so a listing that skipped hidden files would leave the folder
    // non-empty and the removal would fail.
    add_attributes(locked / "inner" / "a.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    add_attributes(locked / "inner", FILE_ATTRIBUTE_READONLY);
    add_attributes(locked, FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(delete_child(folder.path(), "copy"));
    EXPECT_FALSE(fs::exists(folder / "copy"));
    // None of these names a child: "C:" is a drive, and joined to a path on another drive it would
    // replace that path whole.
    for (const char* not_a_name : {"", ".", "..", "copy\\..\\..", "C:"}) {
        SCOPED_TRACE(not_a_name);
        EXPECT_FALSE(delete_child(folder.path(), not_a_name));
    }
}

// A junction or directory link inside an old copy goes by itself; what it points to stays.
TEST(file_ops, delete_child_removes_links_as_links_and_nothing_outside_its_folder) {
    const temp_folder folder;
    const temp_folder outside;
    write_file(outside / "precious.txt", "p");
    fs::create_directories(folder / "copy" / "sub");
    write_file(folder / "copy" / "sub" / "a", "a");
    const std::vector<std::string> links =
        test::make_directory_links(outside.path(), folder / "copy" / "sub");
    ASSERT_FALSE(links.empty()) << "no directory link can be made here";
    // Each link must really reach the outside folder before the deletion, or an untouched canary
    // would prove nothing.
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        ASSERT_EQ(file_text(folder / "copy" / "sub" / link / "precious.txt"), "p");
    }

    const bool deleted = delete_child(folder.path(), "copy");
    EXPECT_EQ(file_text(outside / "precious.txt"), "p");
    // Wine cannot remove a Linux link at all (it removes the folder it points to if empty, and
    // fails here): there only the canary tells.
    if (links != std::vector<std::string>{"linux link"}) {
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(fs::exists(folder / "copy"));
    }
}
#endif

TEST(file_ops, rename_child_renames_within_its_folder_and_never_over_anything) {
    const temp_folder folder;
    fs::create_directories(folder / "copy" / "sub");
    write_file(folder / "taken", "t");

    EXPECT_FALSE(rename_child(folder.path(), "copy", "taken")) << "an entry was replaced";
    EXPECT_EQ(file_text(folder / "taken"), "t");
    using namespace std::string_view_literals;
    for (const std::string_view not_a_name : {""sv, ".."sv, "copy/../.."sv, "a\0b"sv}) {
        SCOPED_TRACE(std::string(not_a_name));
        // A bad name is tried on both sides, as the new name and as the old one.
        EXPECT_FALSE(rename_child(folder.path(), "copy", not_a_name));
        EXPECT_FALSE(rename_child(folder.path(), not_a_name, "elsewhere"));
    }
    EXPECT_TRUE(fs::is_directory(folder / "copy"));
    // The same source now moves to a free name, which shows that the refusals above came from the
    // names given and not from the folder. Its content goes along.
    EXPECT_TRUE(rename_child(folder.path(), "copy", "aside"));
    EXPECT_TRUE(fs::is_directory(folder / "aside" / "sub"));
}

// A restore's last move: whatever took the name meanwhile stays, and so does what was to move.
TEST(file_ops, move_entry_no_replace_never_moves_over_an_entry) {
    const temp_folder folder;
    fs::create_directories(folder / "staging" / "src" / "sub");
    write_file(folder / "staging" / "src" / "a.txt", "restored");
    // An empty folder is the hard case: POSIX rename silently replaces an empty directory with
    // another directory, so a plain rename would pass over it.
    fs::create_directories(folder / "empty folder");
    write_file(folder / "a file", "mine");
    const fs::path restored = folder / "staging" / "src";
    for (const char* taken : {"empty folder", "a file"}) {
        SCOPED_TRACE(taken);
        EXPECT_FALSE(move_entry_no_replace(restored, folder / taken)) << "an entry was replaced";
        // A refused move leaves the source complete, so the next round and the final move can use
        // it again.
        EXPECT_EQ(file_text(restored / "a.txt"), "restored");
    }
    EXPECT_TRUE(fs::is_empty(folder / "empty folder"));
    EXPECT_EQ(file_text(folder / "a file"), "mine");
    ASSERT_TRUE(move_entry_no_replace(restored, folder / "src"));
    EXPECT_EQ(file_text(folder / "src" / "a.txt"), "restored");
    EXPECT_TRUE(fs::is_directory(folder / "src" / "sub"));
}

#ifndef _WIN32
TEST(file_ops, rename_child_renames_a_link_as_a_link) {
    const temp_folder folder;
    const temp_folder outside;
    write_file(outside / "precious.txt", "p");
    fs::create_directory_symlink(outside.path(), folder / "planted");

    EXPECT_TRUE(rename_child(folder.path(), "planted", "aside"));
    EXPECT_TRUE(fs::is_symlink(folder / "aside"));
    EXPECT_EQ(file_text(outside / "precious.txt"), "p");
    // Still just precious.txt: the rename worked on the link's name and put nothing into the
    // folder behind it.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
}
#endif

#ifdef _WIN32
// A hard link to another file planted at a whole write's temporary name, which anyone who may
// write beside the file can foresee: the file is replaced, the linked file never written.
TEST(file_ops, whole_writes_never_write_through_an_entry_at_their_temporary_name) {
    const temp_folder folder;
    const fs::path victim = folder / "victim.txt";
    write_file(victim, "keep");
    const fs::path file = folder / "1.progress";
    // Has to be the very name the writers use, the file's name, this process's id and ".tmp", as
    // in 1.progress.4242.tmp for process 4242. With another name the planted link would lie out of
    // their way and the test would pass without testing anything.
    const std::wstring temporary =
        file.wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    const struct {
        const char* name;
        bool (*write)(const fs::path&, std::string_view);
    } writers[] = {{"replace_file_whole", replace_file_whole},
                   {"replace_file_unflushed", replace_file_unflushed}};
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        // Planted anew for each writer, since the one before must have left the name free. Both
        // names share one file's data, so writing through the temporary would change victim.txt.
        ASSERT_NE(::CreateHardLinkW(temporary.c_str(), victim.c_str(), nullptr), 0);
        EXPECT_TRUE(writer.write(file, std::string("reading ") + writer.name));
        // The text carries the writer's name, so the second round cannot pass on what the first
        // one wrote.
        EXPECT_EQ(file_text(file), std::string("reading ") + writer.name);
        EXPECT_EQ(file_text(victim), "keep");
        EXPECT_FALSE(fs::exists(temporary));
    }
}
#endif

TEST(file_ops, remove_temporaries_of_takes_only_the_temporary_pattern) {
    const temp_folder folder;
    // write_beside's temporary is the name and six random characters on POSIX, the name, the
    // writer's process id and ".tmp" on Windows; each list's first name is that pattern's.
#ifdef _WIN32
    const std::vector<std::string> names = {"settings.ini.4242.tmp", "settings.ini",
                                            "settings.ini.bak", "settings.ini..tmp",
                                            "settings.ini.42a.tmp"};
#else
    // After the match come the near misses: the file itself, a suffix of three characters, one of
    // seven, and one of six with a dash, which is neither letter nor digit.
    const std::vector<std::string> names = {"settings.ini.a1B2c3", "settings.ini",
                                            "settings.ini.bak", "settings.ini.a1B2c3d",
                                            "settings.ini.a1-2c3"};
#endif
    for (const std::string& name : names) {
        write_file(folder / name, "x");
    }
    remove_temporaries_of(folder / "settings.ini");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    // Everything but the first name must remain. Both lists are sorted because a directory listing
    // comes in no set order.
    std::vector<std::string> kept(names.begin() + 1, names.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
}

TEST(file_ops, program_folder_is_the_folder_of_the_running_program) {
    // Both sides are made canonical, so a link or a different spelling on the way to the build
    // folder does not make them differ.
    EXPECT_EQ(fs::canonical(program_folder()), fs::canonical(PLATFORM_TESTS_FOLDER));
}

TEST(file_ops, paths_keep_their_utf8_bytes) {
    const std::string name = "Мои документы/отчёт.txt";
    // The separator comes back as the forward slash it went in with, on Windows too, so the text
    // is equal byte for byte.
    EXPECT_EQ(path_text(to_path(name)), name);
    EXPECT_EQ(to_path(name).filename().string(), "отчёт.txt");
}

} // namespace
} // namespace telmaris::platform
