// Copy jobs of the windows profile run for real by the job runner: the very xcopy line the
// program ships and an archiver's command line, in a staging folder the runner makes itself.
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "jobs/restore_job.h"
#include "platform/file_ops.h"
#include "platform/long_path_win.h"
#include "taskstore/cache_tag.h"
#include "taskstore/copy_commands.h"
#include "taskstore/last_copies.h"
#include "taskstore/leave_out_rules.h"
#include "taskstore/reason_text.h"
#include "tests/jobs/real_run_support.h"
#include "tests/jobs/restore_run_support.h"
#include "tests/support/files.h"
#include "tests/support/leave_out_cases.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <windows.h>

namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using platform::extended_length;
using platform::path_text;
using platform::platform_profile;
using platform::program_folder;
using platform::to_path;
using taskstore::build_copy_commands;
using taskstore::task_item;
using test::file_text;
using test::names_in;
using test::temp_folder;
using test::write_file;

constexpr taskstore::calendar_date today{2021, 4, 8};
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

std::string quoted(const fs::path& path) {
    return '"' + path_text(path) + '"';
}

/// The journal of `program` once the runner, which writes its outcome first, has written to it.
std::vector<taskstore::journal_record> journaled(const fs::path& program) {
    std::vector<taskstore::journal_record> journal;
    test::eventually([&] { return !(journal = taskstore::read_journal(program)).empty(); });
    return journal;
}

task_item item_of(const fs::path& source, std::int16_t kind, const fs::path& dest) {
    task_item item;
    item.source = path_text(source);
    item.kind = kind;
    item.dest1 = path_text(dest);
    return item;
}

// The job of destination 1, whose folder is made first: a job never makes it up.
copy_job plan_of(const task_item& item) {
    auto plan = build_copy_commands(item, 1, "rar", today, platform_profile::windows, new_job_id());
    if (!plan) {
        throw std::logic_error("no copy plan");
    }
    fs::create_directories(to_path(item.dest1));
    return *plan;
}

// The jobs folder's name is in no single code page: a narrow path anywhere on the way fails.
job_outcome run_plan(const copy_job& job) {
    return test::run_job(job, to_path(job.destination_folder).parent_path() /
                                  to_path("Программы Télmaris"));
}

// Every file of `copy`, by its path from the copy's top.
std::set<std::string> files_of(const fs::path& copy) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(copy)) {
        if (!entry.is_directory()) {
            const std::u8string path = fs::relative(entry.path(), copy).generic_u8string();
            files.emplace(path.begin(), path.end());
        }
    }
    return files;
}

DWORD attributes_of(const fs::path& path) {
    return ::GetFileAttributesW(path.c_str());
}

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
    write_file(root / "sub" / "deeper" / "bytes.bin", std::string("\0\1\2\xff", 4));
    write_file(root / to_path("Документы") / to_path("отчёт за год.txt"), "отчёт\r\n");
    write_file(root / "100%OS% plan.txt", "percent\r\n");
    write_file(root / "hidden.txt", "hidden\r\n");
    add_attributes(root / "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    write_file(root / "read-only.txt", "keep me\r\n");
    add_attributes(root / "read-only.txt", FILE_ATTRIBUTE_READONLY);
    fs::create_directories(root / "hidden folder");
    write_file(root / "hidden folder" / "inside.txt", "inside\r\n");
    add_attributes(root / "hidden folder", FILE_ATTRIBUTE_HIDDEN);
}

// Every entry of `source` is in `copy`, each file with its bytes and its read-only and hidden
// attributes; folders only need to be there, empty ones too.
void expect_same_tree(const fs::path& source, const fs::path& copy) {
    std::size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        ++entries;
        const fs::path twin = copy / fs::relative(entry.path(), source);
        SCOPED_TRACE(path_text(twin));
        ASSERT_TRUE(fs::exists(twin));
        if (entry.is_directory()) {
            EXPECT_TRUE(fs::is_directory(twin));
            continue;
        }
        EXPECT_EQ(file_text(twin), file_text(entry.path()));
        EXPECT_EQ(attributes_of(twin) & kept_attributes,
                  attributes_of(entry.path()) & kept_attributes);
    }
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(copy),
                                                     fs::recursive_directory_iterator())),
              entries)
        << "the copy holds more than its source";
}

// cmd would expand %OS% in the path even inside quotes; the runner starts xcopy itself.
TEST(copy_job, the_shipped_xcopy_line_copies_a_folder_tree_whole) {
    const temp_folder folder;
    const fs::path source = folder / to_path("Мои документы 100%OS%");
    make_tricky_tree(source);
    task_item item = item_of(source, 2, folder / "backup dir");
    item.add_date1 = 1;
    const copy_job plan = plan_of(item);
    const fs::path copy = folder / "backup dir" / to_path("Мои документы 100%OS%_08.04.2021");
    ASSERT_EQ(plan.copy_path, path_text(copy));
    ASSERT_EQ(plan.commands.size(), 1U);
    EXPECT_EQ(plan.commands[0].args.front(),
              "xcopy " + quoted(source) + ' ' +
                  quoted(folder / "backup dir" / to_path(plan.staging_name())) + " /e/y/k/r/h");

    const job_outcome outcome = run_plan(plan);
    ASSERT_EQ(outcome.state, job_state::succeeded)
        << outcome.reason.english << ' ' << outcome.error_line;
    expect_same_tree(source, copy);
    EXPECT_EQ(names_in(folder / "backup dir"), std::vector<std::string>{path_text(copy.filename())})
        << "the staging folder was left beside the copy";
}

// The runner's own walk copies what the rules leave in, names matched whatever their case, a
// folder tagged as a cache left out only when its tag is signed and caches are skipped.
TEST(copy_job, a_copy_with_rules_leaves_out_what_they_name_and_nothing_else) {
    const temp_folder folder;
    const fs::path source = folder / "Docs";
    std::set<std::string> every_file;
    const auto put = [&](const std::string& file, const std::string& text) {
        fs::create_directories((source / fs::u8path(file)).parent_path());
        write_file(source / fs::u8path(file), text);
        every_file.insert(file);
    };
    for (const std::string& file : test::leave_out_tree) {
        put(file, file);
    }
    put("web/CACHEDIR.TAG", std::string(taskstore::cache_tag_signature) + "\n");
    put("web/page.bin", "cached");
    put("tagless/CACHEDIR.TAG", "not a cache\n");
    put("tagless/page.bin", "kept");

    // A row of the other system is taken where it reads the same here.
    std::vector<test::leave_out_case> cases;
    for (const test::leave_out_case& c : test::leave_out_cases()) {
        const taskstore::leave_out_rules here =
            taskstore::leave_out_rules::read(c.rules, platform_profile::windows);
        const bool same = std::all_of(
            test::leave_out_tree.begin(), test::leave_out_tree.end(), [&](const std::string& f) {
                return here.leaves_out(f, false) == c.left_out.contains(f);
            });
        if (c.profile == platform_profile::windows || same) {
            cases.push_back(c);
        }
    }
    cases.push_back({{}, platform_profile::windows, {"web/CACHEDIR.TAG", "web/page.bin"}});
    int n = 0;
    for (const test::leave_out_case& c : cases) {
        std::string shown;
        for (const std::string& rule : c.rules) {
            shown += rule + " ; ";
        }
        SCOPED_TRACE(shown);
        copy_job job = plan_of(item_of(source, 2, folder / ("b" + std::to_string(++n))));
        job.leave_out = c.rules;
        job.skip_caches = c.left_out.contains("web/page.bin");
        const job_outcome made = run_plan(job);
        ASSERT_EQ(made.state, job_state::succeeded) << made.reason.english << made.error_line;
        std::set<std::string> expected = every_file;
        for (const std::string& out : c.left_out) {
            expected.erase(out);
        }
        EXPECT_EQ(files_of(to_path(job.copy_path)), expected);
        EXPECT_EQ(made.left_out_files,
                  c.rules.empty() && !job.skip_caches
                      ? std::nullopt
                      : std::optional<long long>(static_cast<long long>(c.left_out.size())));
        EXPECT_FALSE(made.linked) << "a copy with rules and nothing to link from is made whole";
    }
}

TEST(copy_job, a_file_item_lands_inside_a_folder_of_its_name) {
    const temp_folder folder;
    const fs::path source = folder / to_path("отчёт 2021.txt");
    write_file(source, "report\r\n");
    add_attributes(source, FILE_ATTRIBUTE_READONLY);
    const copy_job plan = plan_of(item_of(source, 1, folder / "backup"));
    EXPECT_EQ(plan.copy_path, path_text(folder / "backup" / source.filename()));

    const job_outcome outcome = run_plan(plan);
    ASSERT_EQ(outcome.state, job_state::succeeded)
        << outcome.reason.english << ' ' << outcome.error_line;
    const fs::path landed = to_path(plan.copy_path) / source.filename();
    EXPECT_EQ(file_text(landed), "report\r\n");
    EXPECT_NE(attributes_of(landed) & FILE_ATTRIBUTE_READONLY, 0U);
}

TEST(copy_job, with_the_date_off_the_new_copy_replaces_the_old_one_whole) {
    const temp_folder folder;
    const fs::path source = folder / "Docs";
    fs::create_directories(source);
    write_file(source / "a.txt", "new\r\n");
    const copy_job plan = plan_of(item_of(source, 2, folder / "backup"));
    const fs::path old_copy = to_path(plan.copy_path);
    fs::create_directories(old_copy / "gone");
    write_file(old_copy / "a.txt", "old, longer text\r\n");
    add_attributes(old_copy / "a.txt", FILE_ATTRIBUTE_READONLY);
    add_attributes(old_copy / "gone", FILE_ATTRIBUTE_READONLY);

    const job_outcome outcome = run_plan(plan);
    ASSERT_EQ(outcome.state, job_state::succeeded)
        << outcome.reason.english << ' ' << outcome.error_line;
    EXPECT_EQ(file_text(old_copy / "a.txt"), "new\r\n");
    EXPECT_FALSE(fs::exists(old_copy / "gone"));
    EXPECT_EQ(names_in(folder / "backup"), std::vector<std::string>{"Docs"})
        << "the old copy or the staging folder was left beside the new copy";
}

// What bad luck or a dead job leaves does to one job: nothing under the final name but a whole
// copy, the old copy kept whole, only our own leftovers cleared.
TEST(copy_job, failures_and_leftovers_leave_no_partial_copy) {
    const temp_folder folder;
    const fs::path source = folder / "Docs";
    fs::create_directories(source);
    write_file(source / "a.txt", "new\r\n");
    {
        SCOPED_TRACE("a destination folder that does not exist is not made up");
        const task_item item = item_of(source, 2, folder / "unmounted" / "backup");
        const auto job =
            build_copy_commands(item, 1, "rar", today, platform_profile::windows, new_job_id());
        const job_outcome outcome = test::run_job(*job, folder / "program");
        EXPECT_EQ(outcome.state, job_state::failed);
        EXPECT_EQ(outcome.reason.kind, reason_kind::destination_missing);
        EXPECT_EQ(outcome.reason.field("folder"), job->destination_folder);
        EXPECT_NE(outcome.reason.english.find("does not exist"), std::string::npos)
            << outcome.reason.english;
        EXPECT_FALSE(fs::exists(folder / "unmounted"));
    }
    {
        SCOPED_TRACE("a destination on a drive that is not there is told as the drive");
        const DWORD present = ::GetLogicalDrives();
        char letter = 'Y';
        while (letter > 'D' && (present & (1U << (letter - 'A'))) != 0) {
            --letter;
        }
        ASSERT_EQ(present & (1U << (letter - 'A')), 0U) << "every drive letter is taken";
        const std::string absent = std::string{letter, ':', '\\'} + "Копии";
        const task_item item = item_of(source, 2, to_path(absent));
        const auto job =
            build_copy_commands(item, 1, "rar", today, platform_profile::windows, new_job_id());
        const job_outcome outcome = test::run_job(*job, folder / "program");
        EXPECT_EQ(outcome.state, job_state::failed);
        EXPECT_EQ(outcome.reason.kind, reason_kind::drive_missing) << outcome.reason.english;
        EXPECT_EQ(outcome.reason.field("drive"), (std::string{letter, ':'}));
        const std::string drive{letter, ':'};
        EXPECT_EQ(taskstore::reason_text(outcome.reason),
                  "диск " + drive + " не подключён: папка «" + job->destination_folder +
                      "» недоступна");
    }
    {
        SCOPED_TRACE("a source that vanished fails, and the old copy stays whole");
        const copy_job plan = plan_of(item_of(folder / "vanished", 2, folder / "b1"));
        fs::create_directories(to_path(plan.copy_path));
        write_file(to_path(plan.copy_path) / "old.txt", "old\r\n");
        const job_outcome outcome = run_plan(plan);
        EXPECT_EQ(outcome.state, job_state::failed);
        EXPECT_EQ(outcome.command, plan.commands[0].args[0] + "/c") << "not the line as run";
        EXPECT_EQ(file_text(to_path(plan.copy_path) / "old.txt"), "old\r\n");
        EXPECT_EQ(names_in(folder / "b1"), std::vector<std::string>{"vanished"});
    }
    {
        SCOPED_TRACE("a dead job's staging folder goes, read-only entries and all");
        const copy_job plan = plan_of(item_of(source, 2, folder / "b3"));
        const fs::path dead = folder / "b3" / ".telmaris-unfinished-dead";
        fs::create_directories(dead / "half");
        write_file(dead / "half" / "part.txt", "p");
        add_attributes(dead / "half" / "part.txt", FILE_ATTRIBUTE_READONLY);
        add_attributes(dead, FILE_ATTRIBUTE_HIDDEN);
        fs::create_directories(folder / "b3" / ".tu-0123abcd" / "half");
        write_file(folder / "b3" / "user file", "u");
        fs::create_directories(folder / "b3" / ".tu-mine");
        const job_outcome outcome = run_plan(plan);
        EXPECT_EQ(outcome.state, job_state::succeeded) << outcome.reason.english;
        EXPECT_EQ(names_in(folder / "b3"),
                  (std::vector<std::string>{".tu-mine", "Docs", "user file"}));
    }
}

// A tree under `root` whose deepest file's path, the same tree copied under `copy`, is `length`
// characters long. Made in the extended form, which no length limit applies to.
void make_deep_tree(const fs::path& root, const fs::path& copy, std::size_t length) {
    std::wstring inside;
    const std::size_t wanted = length - copy.wstring().size() - 1;
    while (inside.size() + 1 + 40 + 1 + 8 <= wanted) {
        inside += std::wstring(40, L'd') + L"\\";
    }
    inside += std::wstring(wanted - inside.size() - 4, L'f') + L".txt";
    const fs::path file = fs::path(extended_length(root.wstring())) / inside;
    fs::create_directories(file.parent_path());
    write_file(file, "deep\r\n");
    ASSERT_EQ((copy / inside).wstring().size(), length);
}

std::size_t files_in(const fs::path& folder) {
    std::size_t files = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(extended_length(folder.wstring())))) {
        files += entry.is_regular_file() ? 1U : 0U;
    }
    return files;
}

// Windows' limit is 260 characters with the ending NUL. Staged under the long name of before, a
// tree whose copy is 242 deep went past it; one past the limit is refused before xcopy starts
// (nothing is made), and so is a source path past it, which crashed Wine's xcopy.
TEST(copy_job, paths_past_windows_limit_are_refused_before_xcopy_starts) {
    struct long_case {
        const char* name;
        bool dated;                ///< a final name longer than the staging name
        std::size_t copy_length;   ///< the deepest path under the copy's final name
        std::size_t source_length; ///< the deepest source path, 0: as long as the copy's less
        const char* refused;       ///< how the reason begins, nothing: copied
    };
    const long_case cases[] = {
        {"242 deep copies whole", true, 242, 0, nullptr},
        {"259 deep copies whole", true, 259, 0, nullptr},
        {"260 deep is refused", true, 260, 0, "the copy would have a path of 260 characters"},
        {"past the limit only while staged", false, 255, 0,
         "the copy would have a path of 263 characters"},
        {"a source path of 281", true, 0, 281, "the source path"},
    };
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.name);
        const temp_folder folder;
        const fs::path source = folder / "Docs";
        task_item item = item_of(source, 2, folder / "backup");
        item.add_date1 = c.dated ? 1 : 0;
        const copy_job plan = plan_of(item);
        const fs::path copy = to_path(plan.copy_path);
        if (c.source_length == 0) {
            make_deep_tree(source, copy, c.copy_length);
        } else {
            make_deep_tree(source, source, c.source_length);
        }
        const auto started = std::chrono::steady_clock::now();
        const job_outcome outcome = run_plan(plan);
        if (c.refused == nullptr) {
            ASSERT_EQ(outcome.state, job_state::succeeded) << outcome.reason.english;
            EXPECT_EQ(files_in(copy), 1U);
            continue;
        }
        EXPECT_EQ(outcome.state, job_state::failed);
        EXPECT_TRUE(outcome.reason.english.starts_with(c.refused)) << outcome.reason.english;
        EXPECT_NE(outcome.reason.english.find("past the 259 that Windows allows"),
                  std::string::npos)
            << outcome.reason.english;
        const fs::path named = c.source_length != 0 ? source
                               : c.dated            ? copy
                                                    : folder / "backup" / plan.staging_name();
        EXPECT_NE(outcome.reason.english.find(path_text(named) + "\\dddd"), std::string::npos)
            << "the path is not named: " << outcome.reason.english;
        EXPECT_EQ(outcome.reason.kind, reason_kind::path_too_long);
        EXPECT_EQ(outcome.reason.field("which"), c.source_length != 0 ? "source" : "copy");
        EXPECT_TRUE(outcome.reason.field("path").starts_with(path_text(named) + "\\dddd"));
        EXPECT_EQ(outcome.reason.field("length"),
                  std::to_string(outcome.reason.field("path").size()));
        EXPECT_EQ(outcome.reason.field("limit"), "259");
        if (c.source_length == 0) {
            // The user is told the source's file, never the staging folder's name.
            EXPECT_TRUE(outcome.reason.field("source").starts_with(path_text(source) + "\\dddd"))
                << outcome.reason.field("source");
            const std::string russian = taskstore::reason_text(outcome.reason);
            EXPECT_TRUE(russian.starts_with("«" + outcome.reason.field("source") + "»")) << russian;
            EXPECT_EQ(russian.find(plan.staging_name()), std::string::npos) << russian;
        }
        EXPECT_TRUE(outcome.command.empty()) << "xcopy was started: " << outcome.command;
        EXPECT_TRUE(fs::is_empty(folder / "backup")) << "something was made";
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    }
}

// A folder put back lies in the target folder's staging under its own name with all it holds:
// its deepest file is held to the limit there and where it lands, not the folder's name alone.
TEST(restore_job, a_folder_restored_past_windows_limit_is_refused_before_xcopy_starts) {
    struct deep_case {
        const char* name;
        std::size_t restored_length; ///< the deepest path where the folder lands
        bool refused;
    };
    const deep_case cases[] = {
        {"within the limit staged and landed", 240, false},
        {"past the limit only while staged", 252, true},
        {"past the limit where it lands", 262, true},
    };
    for (const deep_case& c : cases) {
        SCOPED_TRACE(c.name);
        const temp_folder folder;
        // The copy's path shorter than the target's: only the restored paths pass the limit.
        const fs::path copy = folder / "b" / "Docs_01.12.2026";
        const fs::path target = folder / "chosen" / "restored";
        fs::create_directories(target);
        make_deep_tree(copy, target / "Docs", c.restored_length);
        restore_job job;
        job.id = new_job_id();
        job.copy_path = path_text(copy);
        job.entry = job.copy_path;
        job.folder = true;
        job.target_folder = path_text(target);
        job.name = "Docs";
        const restore_result result = test::run_restore(jobs_folder_of(folder / "program"), job);
        if (!c.refused) {
            ASSERT_TRUE(result.succeeded) << result.reason;
            EXPECT_EQ(files_in(target / "Docs"), 1U);
            continue;
        }
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.failure.kind, reason_kind::path_too_long) << result.reason;
        EXPECT_EQ(result.failure.field("which"), "copy");
        // The user is told the copy's file put back, never the staging folder's name.
        EXPECT_TRUE(result.failure.field("source").starts_with(path_text(copy) + "\\dddd"))
            << result.failure.field("source");
        EXPECT_TRUE(fs::is_empty(target)) << "something was made";
    }
}

// With no output, no I/O and nothing new in its staging folder for the limit, a command is ended
// and the job fails saying so, instead of waiting for ever.
TEST(copy_job, a_command_that_hangs_is_ended_and_told) {
    const temp_folder folder;
    fs::create_directories(folder / "Docs");
    task_item item = item_of(folder / "Docs", 2, folder / "backup");
    copy_job plan = plan_of(item);
    // Its own copy, so that it is told apart from those of the tests beside.
    fs::copy_file(program_folder() / "silent_command.exe", folder / "silent_command.exe");
    plan.commands[0].args[0] = quoted(folder / "silent_command.exe");
    ASSERT_EQ(::SetEnvironmentVariableW(L"TELMARIS_HANG_SECONDS", L"2"), TRUE);
    const job_outcome outcome = run_plan(plan);
    ::SetEnvironmentVariableW(L"TELMARIS_HANG_SECONDS", nullptr);

    EXPECT_EQ(outcome.state, job_state::failed);
    EXPECT_EQ(
        outcome.reason,
        (failure_reason{reason_kind::command_hung,
                        {{"program", path_text(folder / "silent_command.exe")}, {"seconds", "2"}},
                        "the command hung: it showed no sign of work for 2 s and was ended"}));
    EXPECT_EQ(outcome.command, plan.commands[0].args[0] + "/c");
    EXPECT_TRUE(fs::is_empty(folder / "backup")) << "the staging folder was left";
    EXPECT_EQ(test::end_programs_in(folder.path()), 0) << "the hung command still runs";
}

// The journal is UTF-8 whatever the code page: a Cyrillic destination is named as its own text, in
// the fields and in the Russian sentence read back from them.
TEST(copy_job, a_failed_copy_of_a_cyrillic_path_is_journaled_with_the_path_as_text) {
    const temp_folder folder;
    fs::create_directories(folder / "Docs");
    const fs::path missing = folder / L"\u041A\u043E\u043F\u0438\u0438";
    const auto job = build_copy_commands(item_of(folder / "Docs", 2, missing), 1, "rar", today,
                                         platform_profile::windows, new_job_id());
    const job_outcome outcome = test::run_job(*job, folder / "program");
    ASSERT_EQ(outcome.state, job_state::failed);
    const std::vector<taskstore::journal_record> journal = journaled(folder / "program");
    ASSERT_EQ(journal.size(), 1U);
    const failure_reason told = reason_of_detail(journal[0].entry.detail);
    EXPECT_EQ(told.kind, reason_kind::destination_missing);
    EXPECT_EQ(told.field("folder"), path_text(missing));
    EXPECT_NE(path_text(missing).find("Копии"), std::string::npos);
    EXPECT_EQ(taskstore::reason_text(told),
              "папки хранилища «" + path_text(missing) + "» не существует");
}

// Under Wine, Z: is the Linux root, and sysfs lets nobody make anything in it, root included.
TEST(copy_job, a_destination_that_cannot_be_written_in_is_named_in_words) {
    const fs::path protected_folder = L"Z:\\sys\\kernel";
    if (!fs::is_directory(protected_folder)) {
        GTEST_SKIP() << "no folder here that refuses every write";
    }
    const temp_folder folder;
    fs::create_directories(folder / "Docs");
    const auto job = build_copy_commands(item_of(folder / "Docs", 2, protected_folder), 1, "rar",
                                         today, platform_profile::windows, new_job_id());
    const job_outcome outcome = test::run_job(*job, folder / "program");
    EXPECT_EQ(outcome.state, job_state::failed);
    EXPECT_EQ(outcome.reason.english,
              "the destination folder Z:\\sys\\kernel is write-protected, or this "
              "user may not write in it: access denied (error 5)");
    EXPECT_EQ(outcome.reason.kind, reason_kind::staging_refused);
    EXPECT_EQ(outcome.reason.field("cause"), "no-access");
}

// A stand-in in the place a user's archiver would be, with blanks in its path: it writes the
// arguments it was given into the archive's place, which is inside the staging folder.
TEST(copy_job, the_archiver_gets_its_parameters_then_the_archive_and_the_source) {
    const temp_folder folder;
    const fs::path archiver = folder / "Program Files" / "7-Zip" / "7z.exe";
    fs::create_directories(archiver.parent_path());
    fs::copy_file(program_folder() / "stand_in_archiver.exe", archiver);
    const fs::path source = folder / to_path("Docs 'a' Документы %OS%");
    fs::create_directories(source);
    task_item item = item_of(source, 2, folder / "backup");
    item.arc_on1 = 1;
    item.arc_cmd1 = path_text(archiver) + " a -mx=9 -r";
    const copy_job plan = plan_of(item);
    const fs::path archive = folder / "backup" / to_path("Docs 'a' Документы %OS%.7z");
    ASSERT_EQ(plan.copy_path, path_text(archive));

    const job_outcome outcome = run_plan(plan);
    ASSERT_EQ(outcome.state, job_state::succeeded)
        << outcome.reason.english << ' ' << outcome.error_line;
    const fs::path staged = folder / "backup" / to_path(plan.staging_name()) / archive.filename();
    using namespace std::string_literals;
    EXPECT_EQ(file_text(archive),
              "a\0-mx=9\0-r\0"s + path_text(staged) + '\0' + path_text(source) + '\0');
    EXPECT_EQ(names_in(folder / "backup"), std::vector<std::string>{path_text(archive.filename())});
}

TEST(copy_job, a_missing_archiver_is_reported_as_not_started) {
    const temp_folder folder;
    fs::create_directories(folder / "Docs");
    task_item item = item_of(folder / "Docs", 2, folder / "backup");
    item.arc_on1 = 1;
    item.arc_cmd1 = path_text(folder / "no such tools" / "rar.exe") + " a -r";
    const job_outcome outcome = run_plan(plan_of(item));
    EXPECT_EQ(outcome.state, job_state::not_started);
    EXPECT_EQ(outcome.reason.kind, reason_kind::archiver_missing);
    EXPECT_EQ(taskstore::reason_text(outcome.reason),
              "архиватор не найден: «" + path_text(folder / "no such tools" / "rar.exe") + "»");
}

// Config may end right after a run-now: its job, runner and commands, goes on whole.
TEST(copy_job, a_job_outlives_the_program_that_started_it) {
    const temp_folder folder;
    const fs::path source = folder / to_path("отчёт.txt");
    write_file(source, "done\r\n");
    fs::create_directories(folder / "backup");
    const fs::path go = folder / "go";
    const fs::path copied = folder / "backup" / source.filename() / source.filename();

    const std::optional<int> status =
        test::run_program(program_folder() / L"start_job_and_exit.exe",
                          {go, source, folder / "backup", folder / "program"});
    ASSERT_EQ(status, 0) << "the helper could not start the job";

    // The job's first command waits for the go file, so nothing is copied before the helper
    // is gone.
    EXPECT_FALSE(fs::exists(copied));
    write_file(go, "");
    EXPECT_TRUE(test::eventually([&] { return file_text(copied) == "done\r\n"; }))
        << "the job did not finish after its starter exited";
}

} // namespace
} // namespace telmaris::jobs
