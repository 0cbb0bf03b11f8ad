// Copy plans of the posix profile run for real: what lands on the disk.
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "taskstore/cache_tag.h"
#include "taskstore/copy_commands.h"
#include "taskstore/last_copies.h"
#include "taskstore/reason_text.h"
#include "tests/jobs/real_run_support.h"
#include "tests/support/leave_out_cases.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using platform::platform_profile;
using taskstore::build_copy_commands;
using taskstore::task_item;
using test::file_text;
using test::run_to_end;
using test::temp_folder;
using test::write_file;

// A fixed day makes dated names predictable: a copy with add_date1 set ends in _08.04.2021.
constexpr taskstore::calendar_date today{2021, 4, 8};

command args(std::vector<std::string> words) {
    return {std::move(words), window_style::hidden};
}

/// The journal of `program` once the runner, which writes its outcome first, has written to it.
std::vector<taskstore::journal_record> journaled(const fs::path& program) {
    std::vector<taskstore::journal_record> journal;
    // Each poll reads the journal afresh into the captured vector, so the reading that ended the
    // wait is the one returned. When the wait runs out the vector is empty, which the callers
    // catch by asserting its size before they index it.
    test::eventually([&] { return !(journal = taskstore::read_journal(program)).empty(); });
    return journal;
}

// The tests pass kind 2 for a folder and 1 for a single file. Date and archiver are not set here;
// a test that wants them sets add_date1, or arc_on1 and arc_cmd1, before it plans.
task_item item_of(const fs::path& source, std::int16_t kind, const fs::path& dest) {
    task_item item;
    item.source = source.string();
    item.kind = kind;
    item.dest1 = dest.string();
    return item;
}

// The job of destination 1, whose folder is made first: a job never makes it up.
copy_job plan_of(const task_item& item) {
    auto plan = build_copy_commands(item, 1, "rar", today, platform_profile::posix, new_job_id());
    // ASSERT macros need a function returning void, so a missing plan is thrown, which fails the
    // calling test and keeps the dereference below from reading an empty value.
    if (!plan) {
        throw std::logic_error("no copy plan");
    }
    fs::create_directories(item.dest1);
    return *plan;
}

job_outcome run_plan(const copy_job& job) {
    // The program folder lies beside the destination: for folder/b1 it is folder/program, shared
    // by the jobs of one test. A test whose destination's parent must stay untouched calls
    // test::run_job with a folder of its own instead.
    return test::run_job(job, fs::path(job.destination_folder).parent_path() / "program");
}

// A tree with what a copy most easily gets wrong; every entry gets its own old timestamp.
void make_tricky_tree(const fs::path& root) {
    fs::create_directories(root / "sub" / "deeper");
    fs::create_directories(root / "empty");
    fs::create_directories(root / "Документы");
    fs::create_directories(root / "with blank \"quotes\" 'single'");
    write_file(root / "top.txt", "top\n");
    write_file(root / ".hidden", "hidden\n");
    write_file(root / "read-only.txt", "keep me\n");
    fs::permissions(root / "read-only.txt", fs::perms::owner_read | fs::perms::group_read);
    // The length is given because the bytes begin with a zero: taken as a plain C string, the
    // literal would make an empty file.
    write_file(root / "sub" / "deeper" / "bytes.bin", std::string("\0\1\2\xff", 4));
    write_file(root / "Документы" / "отчёт за год.txt", "отчёт\n");
    // Names like this one would create a file called pwned if a shell ever expanded them, which
    // the caller looks for.
    write_file(root / "with blank \"quotes\" 'single'" / "$(touch pwned)", "dollar\n");
    write_file(root / "`touch pwned`; *?", "backticks\n");
    write_file(root / "-n", "dash\n");

    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        entries.push_back(entry.path());
    }
    entries.push_back(root);
    // Deepest first, so that stamping a folder's children does not touch its own time again.
    auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 3650);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        fs::last_write_time(*it, stamp);
        // Stamps begin 3650 days back and grow by seven minutes per entry, so no two entries share
        // a time. A copy that kept the moment of copying, or gave one entry's time to another, is
        // therefore noticed.
        stamp += std::chrono::minutes(7);
    }
}

void expect_same_times_and_modes(const fs::path& source, const fs::path& copy) {
    // The iterator below does not yield the top folder itself, so its time is compared here.
    EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(source));
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        // The walk follows the source, so it finds entries the copy lacks but not extra ones in
        // the copy; the caller's diff -r covers those. A failed assert on twin ends this helper,
        // not the test that called it.
        const fs::path twin = copy / fs::relative(entry.path(), source);
        SCOPED_TRACE(twin.string());
        ASSERT_TRUE(fs::exists(twin));
        EXPECT_EQ(fs::last_write_time(twin), entry.last_write_time());
        EXPECT_EQ(fs::status(twin).permissions(), entry.status().permissions());
    }
}

TEST(copy_job, a_folder_tree_is_copied_exactly_with_its_timestamps) {
    const temp_folder folder;
    const fs::path source = folder / "my $(touch pwned) `id` 'q' \"Docs\"; Мои";
    make_tricky_tree(source);
    task_item item = item_of(source, 2, folder / "backup dir");
    item.add_date1 = 1;
    const auto plan = plan_of(item);
    const fs::path copy = folder / "backup dir" / (source.filename().string() + "_08.04.2021");
    ASSERT_EQ(plan.copy_path, copy.string());

    ASSERT_EQ(run_plan(plan).state, job_state::succeeded);
    // diff compares names and contents but neither times nor modes, which
    // expect_same_times_and_modes checks afterwards.
    EXPECT_EQ(run_to_end({args({"diff", "-r", "--no-dereference", source, copy})}),
              job_state::succeeded)
        << "diff -r found a difference";
    EXPECT_TRUE(fs::is_directory(copy / "empty"));
    EXPECT_EQ(file_text(copy / ".hidden"), "hidden\n");
    expect_same_times_and_modes(source, copy);
    // An expanded name would run touch in the working directory of the shell that took it, so both
    // the temporary folder and the test's own directory are looked at.
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

// Every file of `copy`, by its path from the copy's top.
std::set<std::string> files_in(const fs::path& copy) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(copy)) {
        if (!entry.is_directory()) {
            // The generic form separates with slashes, as the names given to put do.
            // generic_u8string may hold char8_t, which does not convert to std::string, so the
            // bytes are copied over one by one. Folders are left out of the set, so an emptied
            // folder in the copy goes unnoticed.
            const std::u8string path = fs::relative(entry.path(), copy).generic_u8string();
            files.emplace(path.begin(), path.end());
        }
    }
    return files;
}

// rsync copies what the rules' one walk chose: the same files the rules' table leaves out, a
// folder tagged as a cache among them only when its tag is signed and caches are skipped.
TEST(copy_job, a_copy_with_rules_leaves_out_what_they_name_and_nothing_else) {
    const temp_folder folder;
    const fs::path source = folder / "Docs";
    std::set<std::string> every_file;
    // Writes a file with the folders above it and notes its name in every_file, from which each
    // case later takes away what it leaves out. Files of the shared tree get their own name as
    // text, so that a copied file shows which one it came from.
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
    // The same file name without the signature: this folder is no cache, so its two files stay
    // expected in the copy even when caches are skipped, unless a rule names them.
    put("tagless/CACHEDIR.TAG", "not a cache\n");
    put("tagless/page.bin", "kept");

    std::vector<test::leave_out_case> cases;
    for (const test::leave_out_case& c : test::leave_out_cases()) {
        // plan_of builds plans of the posix profile, so cases meant for another profile would be
        // judged by the wrong rules.
        if (c.profile == platform_profile::posix) {
            cases.push_back(c);
        }
    }
    // Caches skipped, without rules and with them.
    cases.push_back({{}, platform_profile::posix, {"web/CACHEDIR.TAG", "web/page.bin"}});
    // Rules and cache skipping add up: two files fall to *.tmp and two to the tagged folder, so
    // the outcome must count four.
    cases.push_back({{"*.tmp"},
                     platform_profile::posix,
                     {"a.tmp", "keep.tmp", "web/CACHEDIR.TAG", "web/page.bin"}});
    int n = 0;
    for (const test::leave_out_case& c : cases) {
        std::string shown;
        for (const std::string& rule : c.rules) {
            shown += rule + " ; ";
        }
        SCOPED_TRACE(shown);
        // A destination of its own for each case, b1, b2 and so on, keeps an earlier case's copy
        // from standing in for the one under test.
        copy_job job = plan_of(item_of(source, 2, folder / ("b" + std::to_string(++n))));
        job.leave_out = c.rules;
        // A case holds no switch for caches, so the switch is read back from what it expects: when
        // web/page.bin is to be missing, caches are skipped.
        job.skip_caches = c.left_out.contains("web/page.bin");
        const job_outcome made = run_plan(job);
        ASSERT_EQ(made.state, job_state::succeeded) << made.reason.english << made.error_line;
        // Without rules and without cache skipping there is no count at all, which is not the same
        // as a count of 0. The case with no rules but caches skipped must give 2.
        EXPECT_EQ(made.left_out_files,
                  c.rules.empty() && !job.skip_caches
                      ? std::nullopt
                      : std::optional<long long>(static_cast<long long>(c.left_out.size())));
        std::set<std::string> expected = every_file;
        for (const std::string& out : c.left_out) {
            expected.erase(out);
        }
        EXPECT_EQ(files_in(job.copy_path), expected);
    }
    // The loop compares names only; this looks at the text of one file that put filled with its
    // own name.
    EXPECT_EQ(file_text(folder / "b1" / "Docs" / "src" / "main.c"), "src/main.c");
    for (const std::string& name : test::names_in(folder / "program" / "jobs")) {
        EXPECT_FALSE(name.ends_with(".selection")) << name;
    }

    // A rule no Config of ours writes fails the copy before anything is copied.
    copy_job unreadable = plan_of(item_of(source, 2, folder / "unreadable"));
    // The bracket in the second rule is never closed. The valid rule before it does not save the
    // job: one unreadable rule refuses the whole copy, rather than copying files the user meant to
    // leave out.
    unreadable.leave_out = {"*.tmp", "[abc"};
    const job_outcome refused = run_plan(unreadable);
    EXPECT_EQ(refused.state, job_state::failed);
    EXPECT_EQ(refused.reason.kind, reason_kind::description_unreadable);
    EXPECT_FALSE(fs::exists(unreadable.copy_path));
}

TEST(copy_job, a_file_item_lands_inside_a_folder_of_its_name) {
    const temp_folder folder;
    const fs::path source = folder / "отчёт 2021 $x.txt";
    write_file(source, "report\n");
    // Two days back, so that the time of copying cannot be mistaken for a time that was kept.
    const auto old_time = fs::last_write_time(source) - std::chrono::hours(48);
    fs::last_write_time(source, old_time);
    const auto plan = plan_of(item_of(source, 1, folder / "backup"));

    ASSERT_EQ(run_plan(plan).state, job_state::succeeded);
    // The file's name appears twice on the way: copy_path is a folder called like the file,
    // extension included, and the file lies inside it.
    const fs::path landed = fs::path(plan.copy_path) / source.filename();
    EXPECT_EQ(plan.copy_path, (folder / "backup" / source.filename()).string());
    EXPECT_EQ(file_text(landed), "report\n");
    EXPECT_EQ(fs::last_write_time(landed), old_time);
}

TEST(copy_job, with_the_date_off_the_new_copy_replaces_the_old_one_whole) {
    const temp_folder folder;
    const fs::path source = folder / "Docs";
    fs::create_directories(source);
    write_file(source / "a.txt", "new\n");
    const auto plan = plan_of(item_of(source, 2, folder / "backup"));
    // Each part of the old copy catches another wrong way to replace it: the folder gone would
    // survive a merge, the longer text would show through an overwrite that does not truncate, and
    // the read-only mode would stop a write into the old file.
    fs::create_directories(fs::path(plan.copy_path) / "gone");
    write_file(fs::path(plan.copy_path) / "a.txt", "old, longer text\n");
    fs::permissions(fs::path(plan.copy_path) / "a.txt", fs::perms::owner_read);

    ASSERT_EQ(run_plan(plan).state, job_state::succeeded);
    EXPECT_EQ(file_text(fs::path(plan.copy_path) / "a.txt"), "new\n");
    EXPECT_FALSE(fs::exists(fs::path(plan.copy_path) / "gone"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "backup"), fs::directory_iterator()), 1)
        << "the old copy or the staging folder was left beside the new copy";
}

// What bad luck or a planted file does to one job: nothing under the final name but a whole
// copy, the old copy kept whole, nothing outside the destination touched.
TEST(copy_job, failures_and_planted_links_leave_no_partial_copy_and_nothing_outside) {
    // The blocks below share the source and the folder outside, which the planted links point to.
    // It is checked once at the end, so damage done by any of the blocks shows there.
    const temp_folder folder;
    const fs::path outside = folder / "outside";
    fs::create_directories(outside);
    write_file(outside / "precious.txt", "p");
    const fs::path source = folder / "Docs";
    fs::create_directories(source);
    write_file(source / "a.txt", "new\n");

    {
        SCOPED_TRACE("a destination folder that does not exist is not made up");
        task_item item = item_of(source, 2, folder / "unmounted" / "backup");
        // Planned and run without plan_of and run_plan on purpose: the first would make the
        // missing destination, and the second would put the program folder under unmounted, so the
        // check that unmounted does not exist would fail through the test's own doing.
        const auto job =
            build_copy_commands(item, 1, "rar", today, platform_profile::posix, new_job_id());
        const job_outcome outcome = test::run_job(*job, folder / "program");
        EXPECT_EQ(outcome.state, job_state::failed);
        EXPECT_NE(outcome.reason.english.find("does not exist"), std::string::npos)
            << outcome.reason.english;
        EXPECT_FALSE(fs::exists(folder / "unmounted"));
    }
    {
        SCOPED_TRACE("a source that vanished fails, and the old copy stays whole");
        const auto plan = plan_of(item_of(folder / "vanished", 2, folder / "b1"));
        // The old copy is laid where the new one would go, so a job that cleared the place before
        // it had a whole copy would lose old.txt.
        fs::create_directories(plan.copy_path);
        write_file(fs::path(plan.copy_path) / "old.txt", "old\n");
        const job_outcome outcome = run_plan(plan);
        EXPECT_EQ(outcome.state, job_state::failed);
        EXPECT_FALSE(outcome.error_line.empty());
        EXPECT_EQ(file_text(fs::path(plan.copy_path) / "old.txt"), "old\n");
        EXPECT_FALSE(fs::exists(folder / "b1" / plan.staging_name()));
    }
    {
        SCOPED_TRACE("a link planted at the copy's name is replaced, never written through");
        const auto plan = plan_of(item_of(source, 2, folder / "b2"));
        // Writing through this link would put a.txt into outside, where the entry count at the end
        // would be 2 instead of 1.
        fs::create_directory_symlink(outside, plan.copy_path);
        EXPECT_EQ(run_plan(plan).state, job_state::succeeded);
        EXPECT_FALSE(fs::is_symlink(plan.copy_path));
        EXPECT_EQ(file_text(fs::path(plan.copy_path) / "a.txt"), "new\n");
    }
    {
        SCOPED_TRACE("leftovers of our own pattern go, links among them as links");
        const auto plan = plan_of(item_of(source, 2, folder / "b3"));
        // The name carries the prefix of unfinished copies, so the job clears it away. Following
        // the link while doing so would delete precious.txt; removing the link itself leaves it
        // alone. The user file lacks the prefix and has to stay.
        fs::create_directory_symlink(outside, folder / "b3" / ".telmaris-unfinished-planted");
        fs::create_directories(folder / "b3" / ".telmaris-unfinished-dead" / "half");
        write_file(folder / "b3" / "user file", "u");
        EXPECT_EQ(run_plan(plan).state, job_state::succeeded);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder / "b3")) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Docs", "user file"}));
    }
    EXPECT_EQ(file_text(outside / "precious.txt"), "p");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

// cp names a path it cannot print in its locale in shell octal; the journal, the outcome and the
// Russian text hold it as the text it is, whatever locale the runner was started in.
TEST(copy_job, a_failed_copy_of_a_cyrillic_path_is_journaled_with_the_path_as_text) {
    const char* const locale = std::getenv("LC_ALL");
    // Copied at once, because setenv may overwrite the text getenv points to. Afterwards locale is
    // only compared with null, which tells a variable that was unset from one that was empty.
    const std::string kept = locale == nullptr ? std::string() : locale;
    ::setenv("LC_ALL", "C", 1);
    // Neither path is ever created, so cp fails on a folder item and on a file item alike, with
    // the Cyrillic name in its message.
    const std::pair<const char*, std::int16_t> cases[] = {{"Документы", 2}, {"отчёт.txt", 1}};
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        const temp_folder folder;
        const fs::path source = folder / "Мои" / name;
        const job_outcome outcome = run_plan(plan_of(item_of(source, kind, folder / "b")));
        EXPECT_EQ(outcome.state, job_state::failed);
        EXPECT_EQ(outcome.reason.kind, reason_kind::source_missing);
        EXPECT_NE(outcome.error_line.find(source.string()), std::string::npos)
            << outcome.error_line;
        const std::vector<taskstore::journal_record> journal = journaled(folder / "program");
        ASSERT_EQ(journal.size(), 1U);
        const std::string& detail = journal[0].entry.detail;
        // This is how shell octal quoting opens: in it the letter Д would stand as $'\320\224'.
        EXPECT_EQ(detail.find("$'\\"), std::string::npos) << detail;
        // The file's raw text is searched, not the parsed record. The wanted text ends without a
        // closing quote because a folder is handed to cp with /. after its path, while a file is
        // not.
        EXPECT_NE(test::file_text(folder / "program" / taskstore::journal_file_name)
                      .find("; cp: cannot stat '" + source.string()),
                  std::string::npos)
            << detail;
        // The reason is rebuilt from the journal's detail, not taken from the outcome, so this
        // also shows that the detail can be read back without losing the path.
        EXPECT_EQ(taskstore::reason_text(reason_of_detail(detail)),
                  "источник не найден: «" + source.string() + "»")
            << detail;
    }
    if (locale == nullptr) {
        ::unsetenv("LC_ALL");
    } else {
        ::setenv("LC_ALL", kept.c_str(), 1);
    }
}

// The journal's command is one a shell would run as it was run, its names as their own text.
TEST(copy_job, a_failed_command_is_journaled_quoted_as_a_shell_takes_it) {
    const temp_folder folder;
    const fs::path source = folder / "Мои 'старые' $файлы";
    const job_outcome outcome = run_plan(plan_of(item_of(source, 2, folder / "b")));
    ASSERT_EQ(outcome.state, job_state::failed);
    // A quote cannot stand inside single quotes, so each one closes the text, adds an escaped
    // quote and opens it again: 'старые' becomes '\''старые'\''. The dollar sign means nothing
    // there and stays as it is.
    const std::string quoted = "'" + (folder / "Мои '\\''старые'\\'' $файлы").string() + "/.'";
    EXPECT_EQ(outcome.command, "cp -pRf -- " + quoted + " ./");
    const std::vector<taskstore::journal_record> journal = journaled(folder / "program");
    ASSERT_EQ(journal.size(), 1U);
    EXPECT_NE(journal[0].entry.detail.find("; command: " + outcome.command + ";"),
              std::string::npos)
        << journal[0].entry.detail;
}

TEST(copy_job, an_archive_job_makes_a_real_7z_archive_of_the_source) {
    if (!test::on_path("7zz")) {
        GTEST_SKIP() << "7zz is not installed (Debian package 7zip); archive run not tested";
    }
    const temp_folder folder;
    const fs::path source = folder / "Docs 'a' $b";
    fs::create_directories(source / "sub");
    write_file(source / "one.txt", "one\n");
    write_file(source / "sub" / "два.txt", "два\n");
    task_item item = item_of(source, 2, folder / "backup");
    item.arc_on1 = 1;
    item.arc_cmd1 = "7zz a -bd";
    const auto plan = plan_of(item);
    // The extension follows the item's own command, 7zz, although plan_of passes the word rar.
    ASSERT_EQ(plan.copy_path, (folder / "backup" / "Docs 'a' $b.7z").string());

    ASSERT_EQ(run_plan(plan).state, job_state::succeeded);
    // These six bytes open a 7z file, so a file that merely bears the extension does not pass.
    EXPECT_EQ(file_text(plan.copy_path).substr(0, 6), std::string("7z\xbc\xaf\x27\x1c", 6));
    const fs::path unpacked = folder / "unpacked";
    ASSERT_EQ(run_to_end({args({"7zz", "x", "-o" + unpacked.string(), plan.copy_path})}),
              job_state::succeeded);
    // The archive holds the source folder under its own name, not just its contents, so the
    // comparison starts one level below unpacked.
    EXPECT_EQ(run_to_end({args({"diff", "-r", source, unpacked / source.filename()})}),
              job_state::succeeded)
        << "the archive does not hold the source's files";
}

// sysfs lets nobody make anything in it, root included.
TEST(copy_job, a_destination_that_cannot_be_written_in_is_named_in_words) {
    const fs::path protected_folder = "/sys/kernel";
    if (!fs::is_directory(protected_folder)) {
        GTEST_SKIP() << "no folder here that refuses every write";
    }
    const temp_folder folder;
    fs::create_directories(folder / "Docs");
    const auto job = build_copy_commands(item_of(folder / "Docs", 2, protected_folder), 1, "rar",
                                         today, platform_profile::posix, new_job_id());
    // run_plan would put the program folder beside the destination, under /sys, where it cannot be
    // made; the runner's own files go to the temporary folder instead.
    const job_outcome outcome = test::run_job(*job, folder / "program");
    EXPECT_EQ(outcome.state, job_state::failed);
    // Root is refused with EPERM, any other user with EACCES.
    const std::string said = "the destination folder /sys/kernel is write-protected, or this user "
                             "may not write in it: ";
    EXPECT_TRUE(outcome.reason.english == said + "Operation not permitted" ||
                outcome.reason.english == said + "Permission denied")
        << outcome.reason.english;
}

TEST(copy_job, a_missing_archiver_is_reported_as_not_started) {
    const temp_folder folder;
    fs::create_directories(folder / "Docs");
    task_item item = item_of(folder / "Docs", 2, folder / "backup");
    item.arc_on1 = 1;
    // The path leads to nothing, so the archiver cannot be launched at all. That is kept apart
    // from failed, the state the other tests get when cp ran and reported an error.
    item.arc_cmd1 = (folder / "no such tools" / "rar.exe a -r").string();
    EXPECT_EQ(run_plan(plan_of(item)).state, job_state::not_started);
}

TEST(copy_job, a_job_outlives_the_program_that_started_it) {
    const temp_folder folder;
    const fs::path source = folder / "Docs";
    fs::create_directories(source / "sub");
    write_file(source / "sub" / "last.txt", "done\n");
    const fs::path go = folder / "go";
    const fs::path copied = folder / "backup" / "Docs" / "sub" / "last.txt";

    const std::string helper = START_JOB_AND_EXIT;
    fs::create_directories(folder / "backup");
    std::vector<std::string> words = {helper, go.string(), source.string(),
                                      (folder / "backup").string(), (folder / "program").string()};
    // posix_spawn takes pointers to writable text ended by a null pointer. They point into words,
    // which must therefore not change or go away before the call.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // Waiting for the helper makes sure it has exited before the go file is written, so whatever
    // is copied later was copied without it.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the helper could not start it";

    // The job waits for the go file, so nothing is copied before the helper is gone.
    EXPECT_FALSE(fs::exists(copied));
    write_file(go, "");
    // The text is polled, not the mere existence of the file, since a file can exist before its
    // contents are written.
    EXPECT_TRUE(test::eventually([&] { return file_text(copied) == "done\n"; }))
        << "the job did not finish after its starter exited";
}

// One file the user cannot read must not cost every backup: the copy is kept without it, and its
// outcome names it and every other file it lacks.
TEST(copy_job, a_folder_copy_is_kept_without_the_files_that_cannot_be_read_and_names_them) {
    const std::optional<test::unprivileged_user> user = test::unprivileged();
    if (!user) {
        GTEST_SKIP() << "running as root with no user nobody to become: every file is readable";
    }
    const temp_folder folder;
    const fs::path source = folder / "Docs";
    fs::create_directories(source / "Мои 'файлы'");
    fs::create_directories(source / "closed");
    write_file(source / "a.txt", "a\n");
    write_file(source / "secret.txt", "s\n");
    write_file(source / "Мои 'файлы'" / "locked\nline", "l\n");
    write_file(source / "closed" / "inside.txt", "i\n");
    const fs::path copy = folder / "backup" / "Docs";
    const auto plan = plan_of(item_of(source, 2, folder / "backup"));
    // plan_of has already made the backup folder, so handing the tree over now includes it, and
    // the job run as the user can write there. The modes are taken away last.
    test::give_to(folder.path(), *user);
    for (const fs::path& unreadable :
         {source / "secret.txt", source / "Мои 'файлы'" / "locked\nline", source / "closed"}) {
        fs::permissions(unreadable, fs::perms::none);
    }

    // The lambda gives back a bare status, so success is turned into 0 here, and the details are
    // read below from the outcome file stored under the plan's id.
    ASSERT_EQ(
        test::run_as(*user, [&] { return run_plan(plan).state == job_state::succeeded ? 0 : 1; }),
        0);
    const std::optional<job_outcome> outcome =
        parse_outcome(file_text(outcome_path(folder / "program" / "jobs", plan.id)));
    ASSERT_TRUE(outcome);
    std::vector<std::string> named = outcome->unreadable_files;
    std::sort(named.begin(), named.end());
    // Sorted, because the order of the names is not part of what is tested. The closed folder
    // stands for the file inside it, and the name with a line break must come back as one entry,
    // not two.
    EXPECT_EQ(named, (std::vector<std::string>{
                         (source / "closed").string(), (source / "secret.txt").string(),
                         (source / "Мои 'файлы'" / "locked\nline").string()}));
    // The state is succeeded all the same; it is this flag that sets the copy apart from a
    // complete one.
    EXPECT_TRUE(outcome->made_with_errors());
    EXPECT_EQ(file_text(copy / "a.txt"), "a\n");
    EXPECT_FALSE(fs::exists(copy / "secret.txt"));
    EXPECT_FALSE(fs::exists(folder / "backup" / plan.staging_name()));
}

} // namespace
} // namespace telmaris::jobs
