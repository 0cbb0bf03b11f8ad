/*
 * Pins what the copy planning makes of a task item under the Windows and the posix profile: the
 * final path, the staging name, the kind of copy and the exact command lines. Two large tables go
 * through one helper that tries each case as destination 1 and then as destination 2, with decoy
 * values in the slot not being asked for. Smaller tests cover unset and out-of-range destinations,
 * naming, recognising staging names, restore and archive commands, and plain names. Profile, date
 * and job id are passed in as arguments, so the tests compare the results for both systems in one
 * run by value, without starting a command.
 */
#include "taskstore/copy_commands.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace telmaris::jobs {
// Shows a failing command as its arguments rather than as raw bytes.
void PrintTo(const command& c, std::ostream* out) {
    *out << (c.style == window_style::hidden ? "hidden" : "minimized");
    // Brackets mark where each argument begins and ends, so one argument holding a blank, "[a b]",
    // reads differently from two, "[a] [b]".
    for (const std::string& arg : c.args) {
        *out << " [" << arg << ']';
    }
}
} // namespace telmaris::jobs

namespace telmaris::taskstore {
namespace {

using jobs::command;
using jobs::window_style;
using platform::platform_profile;

// Fixed so that dated names are predictable: day and month are padded to two digits, and Docs
// becomes Docs_08.04.2021.
constexpr calendar_date today{2021, 4, 8};
constexpr window_style hidden = window_style::hidden;
// Expected for the archiver commands of a backup; the xcopy and cp lines, and the restore, extract
// and archive test commands, expect hidden.
constexpr window_style minimized = window_style::minimized_focus;

// One destination as the case sets it; build() puts it in the slot the case names.
struct destination_case {
    // The tables fill these fields by position. Several neighbours are strings, so two swapped
    // values still compile and show up only as a failing case.
    const char* name;
    std::string source;
    // 1 is a single file and 2 a folder with its contents: the folder cases expect xcopy /e or cp
    // -pRf, the file cases leave out /e and -R.
    std::int16_t kind;
    std::string dest;
    std::int16_t add_date;
    std::int16_t arc_on;
    // Set in one case while arc_on is 0, which must still give a plain xcopy: the flag decides,
    // not the presence of a command.
    std::string arc_cmd;
    // Handed to build_copy_commands beside the item, not stored in it. In these tables the archive
    // ends in .rar when arc_cmd contains this token in the same letter case, and in .7z otherwise:
    // rar.exe with "rar" gives Docs.rar, with "winrar" Docs.7z.
    std::string archive_token;
    // The path the finished copy will have, not the one the commands write to: they fill the
    // staging folder, so D:\B\Docs stands beside a line that targets D:\B\.tu-44efc045.
    std::string copy_path;
    std::vector<command> commands;
};

// Fills destination 1 only and leaves date and archive settings at their defaults, which must mean
// off, as the names expected from it carry neither a date nor an archive ending. Callers therefore
// ask for destination 1.
task_item item_for_name(std::string source, std::int16_t kind, std::string dest) {
    task_item item;
    item.source = std::move(source);
    item.kind = kind;
    item.dest1 = std::move(dest);
    return item;
}

// Puts the case into slot d, which must be 1 or 2; any other number would land in slot 2 through
// the else branch.
task_item item_for(const destination_case& c, int d) {
    task_item item;
    item.source = c.source;
    item.kind = c.kind;
    // The other slot holds values that must not leak into the result.
    const std::string other_dest = "OTHER";
    if (d == 1) {
        item.dest1 = c.dest;
        item.add_date1 = c.add_date;
        item.arc_on1 = c.arc_on;
        item.arc_cmd1 = c.arc_cmd;
        item.dest2 = other_dest;
        // The opposite of the case's own flag, so reading the wrong slot changes the result. For
        // "folder with date" as destination 1, add_date1 is 1 and add_date2 is 0; taking add_date2
        // by mistake would lose _08.04.2021 and fail the path check.
        item.add_date2 = c.add_date == 1 ? 0 : 1;
        item.arc_on2 = c.arc_on == 1 ? 0 : 1;
        item.arc_cmd2 = "other.exe x";
    } else {
        item.dest2 = c.dest;
        item.add_date2 = c.add_date;
        item.arc_on2 = c.arc_on;
        item.arc_cmd2 = c.arc_cmd;
        item.dest1 = other_dest;
        item.add_date1 = c.add_date == 1 ? 0 : 1;
        item.arc_on1 = c.arc_on == 1 ? 0 : 1;
        item.arc_cmd1 = "other.exe x";
    }
    return item;
}

// Checks each case twice, once per slot, and expects the same plan both times, since a
// destination's number must not influence its copy.
void expect_plans(const std::vector<destination_case>& cases, platform_profile profile) {
    for (const destination_case& c : cases) {
        for (const int d : {1, 2}) {
            // Both loops share the same expectations below, so without this trace a failure would
            // not tell which case or slot it came from.
            SCOPED_TRACE(std::string(c.name) + ", destination " + std::to_string(d));
            const auto plan =
                build_copy_commands(item_for(c, d), d, c.archive_token, today, profile, "test-id");
            // The plan is dereferenced next, so a missing one has to end the function here.
            // ASSERT_TRUE returns from this helper, which is why it returns void; the cases after
            // the failing one are then not tried.
            ASSERT_TRUE(plan);
            EXPECT_EQ(plan->copy_path, c.copy_path);
            // Compares the whole list, so an additional, missing or reordered command fails as
            // well as a changed argument.
            EXPECT_EQ(plan->commands, c.commands);
        }
    }
}

// A Windows command is a single argument holding the complete line with its quotes, whereas the
// posix tables list one string per argument.
command line(std::string text, window_style style) {
    return {{std::move(text)}, style};
}

TEST(copy_commands, windows_lines_for_every_edge_case) {
    const std::vector<destination_case> cases = {
        {"folder with date",
         R"(C:\Docs)",
         2,
         R"(D:\Backup)",
         1,
         0,
         "",
         "rar",
         R"(D:\Backup\Docs_08.04.2021)",
         {line(R"(xcopy "C:\Docs" "D:\Backup\.tu-44efc045" /e/y/k/r/h)", hidden)}},
        {"base already ends in a backslash",
         R"(C:\Docs)",
         2,
         R"(D:\Backup\)",
         0,
         0,
         "",
         "rar",
         R"(D:\Backup\Docs)",
         {line(R"(xcopy "C:\Docs" "D:\Backup\.tu-44efc045" /e/y/k/r/h)", hidden)}},
        {"file lands in a directory of its name",
         R"(C:\a.txt)",
         1,
         R"(D:\Backup)",
         0,
         0,
         "",
         "rar",
         R"(D:\Backup\a.txt)",
         {line(R"(xcopy "C:\a.txt" "D:\Backup\.tu-44efc045" /y/k/r/h)", hidden)}},
        {"source without a backslash is its own name",
         "Docs",
         2,
         R"(D:\B)",
         0,
         0,
         "",
         "rar",
         R"(D:\B\Docs)",
         {line(R"(xcopy "Docs" "D:\B\.tu-44efc045" /e/y/k/r/h)", hidden)}},
        {"drive root gives an empty name",
         R"(C:\)",
         2,
         R"(D:\B)",
         0,
         0,
         "",
         "rar",
         R"(D:\B\)",
         {line(R"(xcopy "C:\" "D:\B\.tu-44efc045" /e/y/k/r/h)", hidden)}},
        {"drive root with date",
         R"(C:\)",
         2,
         R"(D:\B)",
         1,
         0,
         "",
         "rar",
         R"(D:\B\_08.04.2021)",
         {line(R"(xcopy "C:\" "D:\B\.tu-44efc045" /e/y/k/r/h)", hidden)}},
        {"archive command ignored while the archive flag is off",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         0,
         R"(C:\RAR\rar.exe a)",
         "rar",
         R"(D:\B\Docs)",
         {line(R"(xcopy "C:\Docs" "D:\B\.tu-44efc045" /e/y/k/r/h)", hidden)}},
        {"winrar with its parameters",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         1,
         R"(C:\RAR\winrar.exe a -r)",
         "rar",
         R"(D:\B\Docs.rar)",
         {line(R"("C:\RAR\winrar.exe" a -r "D:\B\.tu-44efc045\Docs.rar" "C:\Docs")", minimized)}},
        {"mixed-case WinRAR is not rar",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         1,
         R"(C:\WinRAR\WinRAR.exe a)",
         "rar",
         R"(D:\B\Docs.7z)",
         {line(R"("C:\WinRAR\WinRAR.exe" a "D:\B\.tu-44efc045\Docs.7z" "C:\Docs")", minimized)}},
        {"rar.exe with token rar",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         1,
         R"(C:\Tools\rar.exe a)",
         "rar",
         R"(D:\B\Docs.rar)",
         {line(R"("C:\Tools\rar.exe" a "D:\B\.tu-44efc045\Docs.rar" "C:\Docs")", minimized)}},
        {"rar.exe with token winrar",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         1,
         R"(C:\Tools\rar.exe a)",
         "winrar",
         R"(D:\B\Docs.7z)",
         {line(R"("C:\Tools\rar.exe" a "D:\B\.tu-44efc045\Docs.7z" "C:\Docs")", minimized)}},
        {"no .exe cuts after three characters",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         1,
         R"(C:\7-Zip\7z a)",
         "rar",
         R"(D:\B\Docs.7z)",
         {line(R"("C:\"7-Zip\7z a "D:\B\.tu-44efc045\Docs.7z" "C:\Docs")", minimized)}},
        {"upper-case .EXE is not found",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         1,
         R"(C:\RAR\RAR.EXE a)",
         "rar",
         R"(D:\B\Docs.7z)",
         {line(R"("C:\"RAR\RAR.EXE a "D:\B\.tu-44efc045\Docs.7z" "C:\Docs")", minimized)}},
        {"archive command shorter than three characters",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         1,
         "7z",
         "rar",
         R"(D:\B\Docs.7z)",
         {line(R"("7z" "D:\B\.tu-44efc045\Docs.7z" "C:\Docs")", minimized)}},
        {"only the first .exe counts",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         0,
         1,
         R"(C:\a.exe x C:\b.exe)",
         "rar",
         R"(D:\B\Docs.7z)",
         {line(R"("C:\a.exe" x C:\b.exe "D:\B\.tu-44efc045\Docs.7z" "C:\Docs")", minimized)}},
        {"archive named after the dated copy path",
         R"(C:\Docs)",
         2,
         R"(D:\B)",
         1,
         1,
         R"(C:\RAR\rar.exe a)",
         "rar",
         R"(D:\B\Docs_08.04.2021.rar)",
         {line(R"("C:\RAR\rar.exe" a "D:\B\.tu-44efc045\Docs_08.04.2021.rar" "C:\Docs")",
               minimized)}},
    };
    expect_plans(cases, platform_profile::windows);
}

// Targets are relative ("./" or "./Docs.7z"), so these commands depend on the directory they are
// started in. A folder's source ends in "/." so that cp copies its contents rather than the folder
// itself. An archiver command is split on blanks, a double blank giving no empty argument, but
// everything up to .exe stays one argument: "/opt/my tools/rar.exe a -r" makes three.
TEST(copy_commands, posix_argument_vectors_for_every_edge_case) {
    // Holds substitutions, quotes, a wildcard, a line break and non-ASCII letters. It has to
    // arrive unchanged inside one argument and also as the last part of the copy path, so any
    // quoting or splitting would show.
    const std::string hostile = "/home/u/my $(rm -rf ~) `id`; \"q\" 'a' *\nДокументы";
    const std::vector<destination_case> cases = {
        {"folder with date",
         "/home/u/Docs",
         2,
         "/backup",
         1,
         0,
         "",
         "rar",
         "/backup/Docs_08.04.2021",
         {{{"cp", "-pRf", "--", "/home/u/Docs/.", "./"}, hidden}}},
        {"base already ends in a slash",
         "/home/u/Docs",
         2,
         "/backup/",
         0,
         0,
         "",
         "rar",
         "/backup/Docs",
         {{{"cp", "-pRf", "--", "/home/u/Docs/.", "./"}, hidden}}},
        {"file goes into a directory of its name",
         "/home/u/a.txt",
         1,
         "/backup",
         0,
         0,
         "",
         "rar",
         "/backup/a.txt",
         {{{"cp", "-pf", "--", "/home/u/a.txt", "./"}, hidden}}},
        {"root gives an empty name",
         "/",
         2,
         "/backup",
         0,
         0,
         "",
         "rar",
         "/backup/",
         {{{"cp", "-pRf", "--", "/.", "./"}, hidden}}},
        {"root with date",
         "/",
         2,
         "/backup",
         1,
         0,
         "",
         "rar",
         "/backup/_08.04.2021",
         {{{"cp", "-pRf", "--", "/.", "./"}, hidden}}},
        {"hostile names stay single arguments",
         hostile,
         2,
         "/b $x",
         0,
         0,
         "",
         "rar",
         "/b $x/my $(rm -rf ~) `id`; \"q\" 'a' *\nДокументы",
         {{{"cp", "-pRf", "--", hostile + "/.", "./"}, hidden}}},
        {"archiver split on blanks",
         "/home/u/Docs",
         2,
         "/backup",
         0,
         1,
         "/usr/bin/7zz a  -t7z",
         "rar",
         "/backup/Docs.7z",
         {{{"/usr/bin/7zz", "a", "-t7z", "./Docs.7z", "/home/u/Docs"}, minimized}}},
        {"bare archiver",
         "/home/u/Docs",
         2,
         "/backup",
         0,
         1,
         "7zz",
         "rar",
         "/backup/Docs.7z",
         {{{"7zz", "./Docs.7z", "/home/u/Docs"}, minimized}}},
        {"archiver path with blanks up to .exe",
         "/home/u/Docs",
         2,
         "/backup",
         0,
         1,
         "/opt/my tools/rar.exe a -r",
         "rar",
         "/backup/Docs.rar",
         {{{"/opt/my tools/rar.exe", "a", "-r", "./Docs.rar", "/home/u/Docs"}, minimized}}},
        {"mixed-case WinRAR is not winrar",
         "/home/u/Docs",
         2,
         "/backup",
         0,
         1,
         "/opt/WinRAR.exe a",
         "winrar",
         "/backup/Docs.7z",
         {{{"/opt/WinRAR.exe", "a", "./Docs.7z", "/home/u/Docs"}, minimized}}},
        {"archive named after the dated copy path",
         "/home/u/Docs",
         2,
         "/backup",
         1,
         1,
         "/usr/bin/rar a",
         "rar",
         "/backup/Docs_08.04.2021.rar",
         {{{"/usr/bin/rar", "a", "./Docs_08.04.2021.rar", "/home/u/Docs"}, minimized}}},
    };
    expect_plans(cases, platform_profile::posix);
}

// Slot 2 has an archive flag and command but no folder, which shows that the folder alone decides
// whether a destination is set. An unset one gives an empty result, not an exception.
TEST(copy_commands, an_empty_destination_is_not_set) {
    task_item item;
    item.source = R"(C:\Docs)";
    item.kind = 2;
    item.dest1 = R"(D:\B)";
    item.arc_on2 = 1;
    item.arc_cmd2 = R"(C:\RAR\rar.exe a)";
    for (const auto profile : {platform_profile::windows, platform_profile::posix}) {
        EXPECT_TRUE(build_copy_commands(item, 1, "rar", today, profile, "test-id"));
        EXPECT_FALSE(build_copy_commands(item, 2, "rar", today, profile, "test-id"));
        item.dest1.clear();
        EXPECT_FALSE(build_copy_commands(item, 1, "rar", today, profile, "test-id"));
        // Restores what was cleared above, as the item is shared by both rounds; otherwise the
        // second profile would fail its first check.
        item.dest1 = R"(D:\B)";
    }
}

TEST(copy_commands, destination_number_outside_1_and_2_is_refused) {
    task_item item;
    // Both folders are filled so that the refusal can only be about the number. An empty slot
    // gives an empty result instead, and would hide a missing range check.
    item.dest1 = item.dest2 = "/b";
    EXPECT_THROW(build_copy_commands(item, 0, "rar", today, platform_profile::posix, "test-id"),
                 std::out_of_range);
    EXPECT_THROW(build_copy_commands(item, 3, "rar", today, platform_profile::windows, "test-id"),
                 std::out_of_range);
}

TEST(copy_commands, the_copy_is_named_in_its_destination_folder_and_staged_beside_it) {
    struct naming_case {
        platform_profile profile;
        task_item item;
        jobs::copy_kind kind;
        std::string final_name;
    };
    // A folder item, kind 2, with archiving on: the expected copy kind is archive and not folder,
    // and the name gains the ending, Docs.rar.
    task_item archived = item_for_name(R"(C:\Docs)", 2, R"(D:\B\)");
    archived.arc_on1 = 1;
    archived.arc_cmd1 = R"(C:\RAR\rar.exe a)";
    const naming_case cases[] = {
        {platform_profile::posix, item_for_name("/home/u/Docs", 2, "/b"), jobs::copy_kind::folder,
         "Docs"},
        {platform_profile::posix, item_for_name("/home/u/a.txt", 1, "/b/"), jobs::copy_kind::file,
         "a.txt"},
        {platform_profile::windows, archived, jobs::copy_kind::archive, "Docs.rar"},
    };
    for (const naming_case& c : cases) {
        SCOPED_TRACE(c.final_name);
        const auto job = build_copy_commands(c.item, 1, "rar", today, c.profile, "test-id");
        ASSERT_TRUE(job);
        EXPECT_EQ(job->destination_folder, c.item.dest1);
        EXPECT_EQ(job->final_name, c.final_name);
        EXPECT_EQ(job->kind, c.kind);
        // Windows' path limit leaves little room: its staging name is 12 characters.
        EXPECT_EQ(job->staging_name(c.profile), c.profile == platform_profile::windows
                                                    ? ".tu-44efc045"
                                                    : ".telmaris-unfinished-test-id");
        // The plain source of the item, without the "/." that the posix command appends to a
        // folder.
        EXPECT_EQ(job->source, c.item.source);
    }
}

// Leftovers are cleared by name: every staging name is ours, and nothing like one is.
TEST(copy_commands, staging_names_are_told_from_look_alikes) {
    const task_item item = item_for_name(R"(C:\Docs)", 2, R"(D:\B)");
    for (const platform_profile profile : {platform_profile::windows, platform_profile::posix}) {
        // Takes a generated id instead of the fixed "test-id", so that the names made from such
        // ids are also shown to be recognised.
        const auto job = build_copy_commands(item, 1, "rar", today, profile, jobs::new_job_id());
        ASSERT_TRUE(job);
        EXPECT_TRUE(jobs::is_staging_name(job->staging_name(profile)))
            << job->staging_name(profile);
    }
    for (const char* ours : {".tu-0123abcd", ".telmaris-unfinished-x"}) {
        EXPECT_TRUE(jobs::is_staging_name(ours)) << ours;
    }
    // Near misses for both patterns: capitals, seven or nine characters where 0123abcd has eight,
    // another word, and each prefix with nothing after it. Accepting one would let a clearing by
    // name take a user's own entry for a leftover.
    for (const char* theirs : {".tu-0123ABCD", ".tu-0123abc", ".tu-0123abcde", ".tu-mine",
                               ".telmaris-unfinished-", "Docs", ".tu-"}) {
        EXPECT_FALSE(jobs::is_staging_name(theirs)) << theirs;
    }
}

// A restore's commands on both systems: the entry lands under its own name in the staging folder
// (a name that begins with '-' taken for no switch), an archive is extracted whole or in part.
TEST(copy_commands, a_restore_fills_its_staging_with_the_entry_under_its_name) {
    // The commands are built while the table is initialised, so all of them exist before the first
    // comparison. On posix a folder is copied without "/.", so the dated Docs_08.04.2021 takes the
    // name Docs; that works only while ./Docs does not exist, since cp would otherwise put the
    // folder inside it. An empty entry name extracts the whole archive and adds no argument, while
    // "Docs/a.txt" is appended last.
    const struct {
        command made;
        command expected;
    } cases[] = {
        {restore_copy_command("/b/Docs_08.04.2021", true, "/t/.telmaris-unfinished-1", "Docs",
                              platform_profile::posix),
         {{"cp", "-pRf", "--", "/b/Docs_08.04.2021", "./Docs"}, hidden}},
        {restore_copy_command("/b/d/-n.txt", false, "/t/.telmaris-unfinished-1", "-n.txt",
                              platform_profile::posix),
         {{"cp", "-pRf", "--", "/b/d/-n.txt", "./-n.txt"}, hidden}},
        {restore_copy_command("D:\\b\\Docs_08.04.2021", true, "C:\\t\\.tu-0123abcd", "Docs",
                              platform_profile::windows),
         {{"xcopy \"D:\\b\\Docs_08.04.2021\" \"C:\\t\\.tu-0123abcd\\Docs\\\" /e/i/y/k/r/h"},
          hidden}},
        {restore_copy_command("D:\\b\\d\\a b.txt", false, "C:\\t\\.tu-0123abcd", "a b.txt",
                              platform_profile::windows),
         {{"xcopy \"D:\\b\\d\\a b.txt\" \"C:\\t\\.tu-0123abcd\\\" /y/k/r/h"}, hidden}},
        {extract_command("7zz", "/b/Docs.7z", "", "/t/s", platform_profile::posix),
         {{"7zz", "x", "-y", "-o/t/s", "--", "/b/Docs.7z"}, hidden}},
        {extract_command("7zz", "/b/Docs.7z", "Docs/a.txt", "/t/s", platform_profile::posix),
         {{"7zz", "x", "-y", "-o/t/s", "--", "/b/Docs.7z", "Docs/a.txt"}, hidden}},
        {extract_command("C:\\7-Zip\\7z.exe", "D:\\b\\Docs.7z", "Docs/a b.txt", "C:\\t\\s",
                         platform_profile::windows),
         {{"\"C:\\7-Zip\\7z.exe\" x -y -o\"C:\\t\\s\" -- \"D:\\b\\Docs.7z\" \"Docs/a b.txt\""},
          hidden}},
        {archive_test_command("7zz", "/b/Docs.7z", platform_profile::posix),
         {{"7zz", "t", "--", "/b/Docs.7z"}, hidden}},
        {archive_test_command("C:\\7-Zip\\7z.exe", "D:\\b\\Docs.7z", platform_profile::windows),
         {{"\"C:\\7-Zip\\7z.exe\" t -- \"D:\\b\\Docs.7z\""}, hidden}},
    };
    for (const auto& c : cases) {
        // No trace is needed here: a mismatch prints both commands through PrintTo, and their
        // arguments identify the case.
        EXPECT_EQ(c.made, c.expected);
    }
}

// A copy's name may only name an entry directly in its folder; a backslash is a Linux name's own.
TEST(copy_commands, a_copy_name_is_one_plain_name_of_its_system) {
    // One name with its verdict per system. "a\b" and "C:x" differ because backslash and colon
    // have a meaning in Windows paths only; the empty name, the dot names, a slash and control
    // characters are refused on both.
    struct name_case {
        const char* name;
        bool on_posix;
        bool on_windows;
    };
    // clang-format off
    const name_case cases[] = {
        {"Docs_08.04.2021", true, true},
        {"Docs.7z", true, true},
        {"a\\b", true, false},
        {"C:x", true, false},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../escaped", false, false},
        {"a/b", false, false},
        {"line\nend", false, false},
        {"tab\tin", false, false},
    };
    // clang-format on
    for (const name_case& c : cases) {
        // The profile is an argument, so both verdicts are checked whichever system runs the test.
        EXPECT_EQ(jobs::is_plain_name(c.name, platform_profile::posix), c.on_posix) << c.name;
        EXPECT_EQ(jobs::is_plain_name(c.name, platform_profile::windows), c.on_windows) << c.name;
    }
}

} // namespace
} // namespace telmaris::taskstore
