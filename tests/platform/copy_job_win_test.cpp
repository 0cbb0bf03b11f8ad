// Copy plans of the windows profile run for real: the very md and xcopy lines the program ships,
// and an archiver's command line, under the system's own cmd and xcopy.
#include "platform/file_ops.h"
#include "platform/process.h"
#include "taskstore/copy_commands.h"
#include "tests/platform/real_run_support.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace telmaris::platform {
namespace {

namespace fs = std::filesystem;
using taskstore::build_copy_commands;
using taskstore::task_item;
using test::file_text;
using test::run_to_end;
using test::temp_folder;
using test::write_file;

// A fixed day, so that the name of a dated copy is known in advance: 8 April 2021 comes out as
// _08.04.2021.
constexpr taskstore::calendar_date today{2021, 4, 8};
// Attributes are compared through this mask, because a copy may rightly differ in other bits, such
// as the archive bit that a newly written file gets.
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// Quotes without any escaping, which is enough because a Windows file name cannot hold a quote.
std::string quoted(const fs::path& path) {
    return '"' + path_text(path) + '"';
}

// The tests pass kind 1 for a single file and 2 for a folder. Fields not set here keep the
// defaults of task_item, so dates and archiving are switched on by the test that needs them.
task_item item_of(const fs::path& source, std::int16_t kind, const fs::path& dest) {
    task_item item;
    item.source = path_text(source);
    item.kind = kind;
    item.dest1 = path_text(dest);
    return item;
}

// Throws when there is no plan, since a gtest ASSERT can only be used in a function returning
// void. The framework reports the exception as a failure of the running test.
taskstore::copy_plan plan_of(const task_item& item) {
    auto plan = build_copy_commands(item, 1, "rar", today, platform_profile::windows);
    if (!plan) {
        throw std::logic_error("no copy plan");
    }
    return *plan;
}

// For a missing path this is INVALID_FILE_ATTRIBUTES, which has every bit set and would pass for
// read-only and hidden. That is why expect_same_tree asserts that the twin exists before
// comparing.
DWORD attributes_of(const fs::path& path) {
    return ::GetFileAttributesW(path.c_str());
}

// SetFileAttributesW replaces the whole set, so the present attributes are read and joined with
// the new ones.
void add_attributes(const fs::path& path, DWORD attributes) {
    ::SetFileAttributesW(path.c_str(), attributes_of(path) | attributes);
}

// A tree with what a copy most easily gets wrong.
void make_tricky_tree(const fs::path& root) {
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / "empty");
    fs::create_directories(root / to_path("Пустая папка"));
    fs::create_directories(root / to_path("Документы"));
    write_file(root / "top.txt", "top\r\n");
    // The length is given because the first byte is a NUL: taken as a C string, these four bytes
    // would make an empty file.
    write_file(root / "sub" / "deeper" / "bytes.bin", std::string("\0\1\2\xff", 4));
    write_file(root / to_path("Документы") / to_path("отчёт за год.txt"), "отчёт\r\n");
    write_file(root / "hidden.txt", "hidden\r\n");
    add_attributes(root / "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    write_file(root / "read-only.txt", "keep me\r\n");
    // The attribute comes after the text, as a read-only file could no longer be opened for
    // writing.
    add_attributes(root / "read-only.txt", FILE_ATTRIBUTE_READONLY);
    fs::create_directories(root / "hidden folder");
    write_file(root / "hidden folder" / "inside.txt", "inside\r\n");
    add_attributes(root / "hidden folder", FILE_ATTRIBUTE_HIDDEN);
}

// Every entry of `source` is in `copy`, each file with its bytes and its read-only and hidden
// attributes; folders only need to be there, empty ones too.
void expect_same_tree(const fs::path& source, const fs::path& copy) {
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        // The path below the source is kept: sub/deeper/bytes.bin in the source is looked for as
        // sub/deeper/bytes.bin under the copy.
        const fs::path twin = copy / fs::relative(entry.path(), source);
        SCOPED_TRACE(path_text(twin));
        // Ends the walk at the first missing entry, but returns from this function only, not from
        // the test that called it.
        ASSERT_TRUE(fs::exists(twin));
        if (entry.is_directory()) {
            EXPECT_TRUE(fs::is_directory(twin));
            continue;
        }
        EXPECT_EQ(file_text(twin), file_text(entry.path()));
        EXPECT_EQ(attributes_of(twin) & kept_attributes,
                  attributes_of(entry.path()) & kept_attributes);
    }
}

TEST(copy_job, the_shipped_xcopy_line_copies_a_folder_tree_whole) {
    const temp_folder folder;
    const fs::path source = folder / to_path("Мои документы");
    make_tricky_tree(source);
    task_item item = item_of(source, 2, folder / "backup dir");
    item.add_date1 = 1;
    const auto plan = plan_of(item);
    const fs::path copy = folder / "backup dir" / to_path("Мои документы_08.04.2021");
    ASSERT_EQ(plan.copy_path, path_text(copy));
    // Must hold before the two commands are indexed below.
    ASSERT_EQ(plan.commands.size(), 2U);
    // The folder is made first, with "backup dir" above it, so that xcopy finds a folder as its
    // destination and has no reason to ask whether a file or a folder is meant.
    EXPECT_EQ(plan.commands[0].args.front(), "cmd /c md " + quoted(copy));
    // The tree made above depends on these switches: /e brings the empty folders, /h the hidden
    // entries, and /k keeps read-only.txt read-only. /y and /r let a later run overwrite without a
    // question, read-only files included.
    EXPECT_EQ(plan.commands[1].args.front(),
              "cmd /c xcopy " + quoted(source) + ' ' + quoted(copy) + " /e/y/k/r/h");

    ASSERT_EQ(run_to_end(plan.commands), job_state::succeeded);
    expect_same_tree(source, copy);
}

TEST(copy_job, a_file_item_lands_inside_a_folder_of_its_name) {
    const temp_folder folder;
    const fs::path source = folder / to_path("отчёт 2021.txt");
    write_file(source, "report\r\n");
    add_attributes(source, FILE_ATTRIBUTE_READONLY);
    const auto plan = plan_of(item_of(source, 1, folder / "backup"));
    EXPECT_EQ(plan.copy_path, path_text(folder / "backup" / source.filename()));

    ASSERT_EQ(run_to_end(plan.commands), job_state::succeeded);
    // The file's name occurs twice in the path: copy_path is the folder "backup/отчёт 2021.txt",
    // and the file lies in it under the same name.
    const fs::path landed = to_path(plan.copy_path) / source.filename();
    EXPECT_EQ(file_text(landed), "report\r\n");
    EXPECT_NE(attributes_of(landed) & FILE_ATTRIBUTE_READONLY, 0U);
}

TEST(copy_job, an_existing_read_only_copy_is_overwritten_in_place) {
    const temp_folder folder;
    const fs::path source = folder / "Docs";
    fs::create_directories(source);
    write_file(source / "a.txt", "new\r\n");
    const auto plan = plan_of(item_of(source, 2, folder / "backup"));
    // The copy's folder is there before the run, so md has nothing to make, and the job must still
    // end as succeeded.
    fs::create_directories(to_path(plan.copy_path));
    const fs::path old_file = to_path(plan.copy_path) / "a.txt";
    // Longer than the new text, so that any remainder of the old bytes after the overwrite would
    // show.
    write_file(old_file, "old, longer text\r\n");
    add_attributes(old_file, FILE_ATTRIBUTE_READONLY);

    ASSERT_EQ(run_to_end(plan.commands), job_state::succeeded);
    EXPECT_EQ(file_text(old_file), "new\r\n");
}

// A stand-in in the place a user's archiver would be, with blanks in its path: it writes the
// arguments it was given into the archive's place.
TEST(copy_job, the_archiver_gets_its_parameters_then_the_archive_and_the_source) {
    const temp_folder folder;
    const fs::path archiver = folder / to_path("Program Files") / "7-Zip" / "7z.exe";
    fs::create_directories(archiver.parent_path());
    fs::copy_file(program_folder() / "stand_in_archiver.exe", archiver);
    // Blanks, single quotes and Cyrillic in one name, which must reach the archiver as a single
    // argument.
    const fs::path source = folder / to_path("Docs 'a' Документы");
    fs::create_directories(source);
    task_item item = item_of(source, 2, folder / "backup");
    item.arc_on1 = 1;
    // The program's path is not quoted although it holds a blank, so the plan has to find that the
    // program ends at 7z.exe and the parameters start at "a".
    item.arc_cmd1 = path_text(archiver) + " a -mx=9 -r";
    const auto plan = plan_of(item);
    // The archive is expected to end in .7z here, although plan_of passes "rar" to
    // build_copy_commands.
    const fs::path archive = folder / "backup" / to_path("Docs 'a' Документы.7z");
    ASSERT_EQ(plan.copy_path, path_text(archive));
    fs::create_directories(folder / "backup");

    ASSERT_EQ(run_to_end(plan.commands), job_state::succeeded);
    using namespace std::string_literals;
    // Each argument is followed by a NUL, so one split at a blank or joined to its neighbour would
    // change the text. The s suffix keeps the NULs inside the literal.
    EXPECT_EQ(file_text(archive),
              "a\0-mx=9\0-r\0"s + path_text(archive) + '\0' + path_text(source) + '\0');
}

// The archiver's folder is missing too. The outcome must be not_started, distinct from a program
// that ran and failed.
TEST(copy_job, a_missing_archiver_is_reported_as_not_started) {
    const temp_folder folder;
    fs::create_directories(folder / "Docs");
    task_item item = item_of(folder / "Docs", 2, folder / "backup");
    item.arc_on1 = 1;
    item.arc_cmd1 = path_text(folder / "no such tools" / "rar.exe") + " a -r";
    EXPECT_EQ(run_to_end(plan_of(item).commands), job_state::not_started);
}

} // namespace
} // namespace telmaris::platform
