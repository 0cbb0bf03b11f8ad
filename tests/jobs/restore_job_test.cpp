/*
 * Drives restores and checks end to end: a test lays out a source, its dated copy and a chosen
 * folder, describes one job, lets the real runner carry it out and then compares the result, the
 * journal and the folder listings. The tests of stopped restores start no runner; they plant the
 * files one would leave and call settle_stopped_restores themselves. The set-aside names and the
 * parsing of descriptions are covered in memory, with no folder at all. Results are filed under
 * the job's id, so each further run within a test goes under a new one.
 */
#include "jobs/job_files.h"
#include "jobs/restore_job.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/process.h"
#include "taskstore/last_copies.h"
#include "tests/jobs/restore_run_support.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// Restores and checks through the real job runner, on a folder copy as a copy job makes it.
namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::names_in;
using test::temp_folder;
using test::text_of;
using test::write_file;

// A file set aside keeps its extension last, so it keeps its type; only a name of either form is
// taken for what is renamed back, descriptions written with the mark at the end included.
TEST(restore_aside, the_mark_goes_before_a_files_extension_and_both_forms_are_read) {
    constexpr std::string_view stamp = "03.01.2027 16-32";
    struct aside_case {
        std::string_view name;
        bool folder;
        std::string_view aside;
    };
    // Only the last dot of a file's name starts its extension, so a.tar.gz is split before .gz. A
    // leading dot, as in .profile, and a trailing one, as in "name.", start none, and the mark
    // goes at the end. The dot in a folder's name is not an extension either: Фото.2026 keeps 2026
    // in front of the mark, which is why the folder flag is passed.
    const aside_case cases[] = {
        {"Смета (черновик).txt", false,
         "Смета (черновик).перед-восстановлением-03.01.2027 16-32.txt"},
        {"a.tar.gz", false, "a.tar.перед-восстановлением-03.01.2027 16-32.gz"},
        {"README", false, "README.перед-восстановлением-03.01.2027 16-32"},
        {".profile", false, ".profile.перед-восстановлением-03.01.2027 16-32"},
        {"name.", false, "name..перед-восстановлением-03.01.2027 16-32"},
        {"Фото.2026", true, "Фото.2026.перед-восстановлением-03.01.2027 16-32"},
    };
    for (const aside_case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(aside_name_of(c.name, c.folder, stamp), c.aside);
        // is_aside_of is not told whether the name is a folder's, so it has to accept the mark in
        // either place.
        EXPECT_TRUE(is_aside_of(c.aside, c.name));
    }
    const std::string_view file = "Смета (черновик).txt";
    struct read_case {
        std::string_view aside;
        bool taken;
    };
    // The first name has the mark after the whole file name, the older form. The others each break
    // one thing: another extension, a shorter stem, a mark with no stamp after it, and no mark at
    // all.
    const read_case reads[] = {
        {"Смета (черновик).txt.перед-восстановлением-03.01.2027 16-32", true},
        {"Смета (черновик).перед-восстановлением-03.01.2027 16-32.doc", false},
        {"Смета.перед-восстановлением-03.01.2027 16-32.txt", false},
        {"Смета (черновик).перед-восстановлением-.txt", false},
        {"Смета (черновик).txt", false},
    };
    for (const read_case& r : reads) {
        SCOPED_TRACE(std::string(r.aside));
        EXPECT_EQ(is_aside_of(r.aside, file), r.taken);
    }
    // The runner takes a description in either form and refuses one that sets another name aside.
    restore_job job;
    // The other fields stay the same through the loop, so the set-aside name alone decides whether
    // the description is taken.
    job.id = new_job_id();
    job.action = restore_action::restore_in_place;
    job.copy_path = "/b/notes.txt_01.12.2026";
    job.target_folder = "/home/u";
    job.name = std::string(file);
    for (const read_case& r : reads) {
        SCOPED_TRACE(std::string(r.aside));
        job.aside_name = std::string(r.aside);
        EXPECT_EQ(parse_restore(restore_text(job)).has_value(), r.taken);
    }
    job.aside_name = aside_name_of(file, false, stamp);
    // The whole job is compared, not just the name: a field that restore_text drops or
    // parse_restore misreads fails here.
    EXPECT_EQ(parse_restore(restore_text(job)), job);
}

// Keeps two temporary folders apart: `program` holds the jobs folder and the journal, `disk` holds
// src, dest and chosen. Several tests compare the complete listing of `disk`, which is how a
// forgotten staging folder shows up, so another entry made at its top level has to be added to
// those lists too.
class restore_run : public ::testing::Test {
protected:
    restore_run() {
        fs::create_directories(source / "docs");
        write_file(source / "a.txt", "alpha");
        write_file(source / "docs" / "b.txt", "beta");
        // The copy as a folder copy leaves it: the same files and times.
        fs::create_directories(copy / "docs");
        write_file(copy / "a.txt", "alpha");
        write_file(copy / "docs" / "b.txt", "beta");
        // Files written one after another get different times. Without this step an untouched pair
        // would differ in time, and the checks below could not count on finding it alike.
        for (const char* name : {"a.txt", "docs/b.txt"}) {
            fs::last_write_time(copy / name, fs::last_write_time(source / name));
        }
        fs::create_directories(target);
    }

    // Describes a restore of the whole copy into `chosen` under the name src, without the date the
    // copy's folder carries. Tests change only the fields they are about. Item and destination are
    // both 1, which the journal line of a restore repeats.
    restore_job job_of(restore_action action) const {
        restore_job job;
        job.id = new_job_id();
        job.action = action;
        job.item = 1;
        job.destination = 1;
        job.copy_path = text_of(copy);
        job.entry = text_of(copy);
        job.target_folder = text_of(target);
        job.name = "src";
        return job;
    }

    // Blocks until the runner has left a result and removed its description. When no result comes,
    // the helper hands back a failure of its own making, so a test that expects a failure has to
    // look at its kind as well as at `succeeded`.
    restore_result run(const restore_job& job) const { return test::run_restore(jobs_folder, job); }

    std::string journal() const { return file_text(program.path() / "runs.log"); }

    // The detail of the journal's last line: its kind and fields read back as the result has them.
    void expect_journaled(const restore_result& result, std::string_view head = "") const {
        // Only the newest record is looked at, so call this right after the run it is meant for,
        // before another one adds its line.
        const std::vector<taskstore::journal_record> journaled =
            taskstore::read_journal(program.path());
        ASSERT_FALSE(journaled.empty());
        const std::string& detail = journaled.back().entry.detail;
        // Has to be fatal: with a detail shorter than `head`, the substr calls below would throw.
        // `head` is the wording put before the reason, such as "could not check: ".
        ASSERT_TRUE(detail.starts_with(head)) << detail;
        EXPECT_TRUE(detail.substr(head.size()).starts_with(reason_token(result.failure.kind)))
            << detail;
        EXPECT_EQ(reason_of_detail(detail.substr(head.size())), result.failure);
    }

    // Members are initialised in the order they are declared: `program` has to come before
    // jobs_folder, and `disk` before the three paths built from it. The constructor's body then
    // finds them all set.
    const temp_folder program;
    const fs::path jobs_folder = jobs_folder_of(program.path());
    const temp_folder disk;
    const fs::path source = disk / "src";
    const fs::path copy = disk / "dest" / "src_01.12.2026";
    const fs::path target = disk / "chosen";
};

TEST_F(restore_run, what_is_restored_lands_exactly_in_the_chosen_folder_under_its_own_name) {
    struct restore_case {
        const char* name;
        fs::path entry;
        std::string landed;
        std::vector<std::string> inside; ///< empty for a file
        fs::path probe;                  ///< a file of what landed, "" for a file itself
        std::string probe_text;
    };
    // The entry is what is taken out of the copy and `landed` the name it gets. In the first case
    // the two differ, src with a date against plain src; in the others the entry keeps its own
    // name.
    const restore_case cases[] = {
        {"the whole copy, its date off", copy, "src", {"a.txt", "docs"}, "docs/b.txt", "beta"},
        {"one folder inside it", copy / "docs", "docs", {"b.txt"}, "b.txt", "beta"},
        {"one file inside it", copy / "a.txt", "a.txt", {}, "", "alpha"},
    };
    for (const restore_case& c : cases) {
        SCOPED_TRACE(c.name);
        restore_job job = job_of(restore_action::restore_to);
        job.entry = text_of(c.entry);
        job.name = c.landed;
        const restore_result result = run(job);
        ASSERT_TRUE(result.succeeded) << result.reason;
        EXPECT_EQ(result.restored_path, text_of(target / c.landed));
        // The exact listing also shows that no staging folder is left beside what was restored.
        EXPECT_EQ(names_in(target), std::vector<std::string>{c.landed});
        const fs::path landed = target / c.landed;
        if (!c.inside.empty()) {
            EXPECT_EQ(names_in(landed), c.inside);
        }
        // An empty probe means that what landed is itself the file to read.
        EXPECT_EQ(file_text(c.probe.empty() ? landed : landed / c.probe), c.probe_text);
        // The cases share one target folder; left in place, src would turn up in the next case's
        // listing next to docs.
        fs::remove_all(landed);
    }
    // Never credited: the ledger is not touched, the journal tells each restore.
    EXPECT_FALSE(fs::exists(program / "past_copys.ini"));
    // The two fields after the event are the job's item and destination.
    EXPECT_NE(journal().find("\tcopy-restored\t1\t1\t"), std::string::npos) << journal();
}

TEST_F(restore_run, a_name_that_is_there_is_replaced_only_when_the_user_agreed) {
    // A folder of the same name with other contents, so that replacing, merging and leaving alone
    // can be told apart.
    fs::create_directories(target / "src");
    write_file(target / "src" / "mine.txt", "mine");
    restore_job refused = job_of(restore_action::restore_to);
    const restore_result kept = run(refused);
    EXPECT_FALSE(kept.succeeded);
    EXPECT_NE(kept.reason.find("already exists"), std::string::npos) << kept.reason;
    EXPECT_EQ(kept.failure, (failure_reason{reason_kind::restore_target_exists,
                                            {{"path", text_of(target / "src")}},
                                            kept.reason}));
    // The refusal comes before anything is touched: the copy's files have not been added to the
    // folder.
    EXPECT_EQ(names_in(target / "src"), std::vector<std::string>{"mine.txt"});
    EXPECT_NE(journal().find("\trestore-failed\t"), std::string::npos);
    expect_journaled(kept);

    // Replaced, what stood there is set aside beside it, never deleted.
    restore_job agreed = job_of(restore_action::restore_to);
    agreed.replace = true;
    agreed.aside_name = "src.перед-восстановлением-24.12.2026 10-00";
    const restore_result replaced = run(agreed);
    ASSERT_TRUE(replaced.succeeded) << replaced.reason;
    EXPECT_EQ(replaced.set_aside_as, agreed.aside_name);
    EXPECT_EQ(names_in(target), (std::vector<std::string>{"src", agreed.aside_name}));
    // The folder is replaced, not merged: mine.txt is gone from src and is found under the
    // set-aside name instead.
    EXPECT_EQ(names_in(target / "src"), (std::vector<std::string>{"a.txt", "docs"}));
    // The name is UTF-8 text. On Windows a path built straight from a std::string is read in the
    // system's code page, which could spoil the Cyrillic letters, hence to_path.
    EXPECT_EQ(file_text(target / platform::to_path(agreed.aside_name) / "mine.txt"), "mine");
    EXPECT_NE(journal().find(", what stood there set aside as " + agreed.aside_name),
              std::string::npos)
        << journal();
}

TEST_F(restore_run, in_place_the_source_is_set_aside_and_put_back_when_the_restore_fails) {
    // Makes the source differ from the copy, so the contents show which of the two stands under
    // which name afterwards.
    write_file(source / "a.txt", "changed since");
    restore_job job = job_of(restore_action::restore_in_place);
    // In place means into the source's own parent: `disk` joined with the name src is the source
    // folder itself.
    job.target_folder = text_of(disk.path());
    job.aside_name = "src.перед-восстановлением-24.12.2026 10-00";
    const restore_result restored = run(job);
    ASSERT_TRUE(restored.succeeded) << restored.reason;
    EXPECT_EQ(file_text(source / "a.txt"), "alpha");
    EXPECT_EQ(file_text(disk / platform::to_path(job.aside_name) / "a.txt"), "changed since");
    EXPECT_EQ(names_in(disk.path()),
              (std::vector<std::string>{"chosen", "dest", "src", job.aside_name}));

    // Clears what the first half set aside, so the last listing can show that the failed restore
    // left nothing of its own.
    fs::remove_all(disk / platform::to_path(job.aside_name));
    restore_job failing = job_of(restore_action::restore_in_place);
    failing.target_folder = text_of(disk.path());
    failing.aside_name = "src.перед-восстановлением-24.12.2026 10-01";
    // An entry that is not in the copy makes the copy step fail, and the source then has to be
    // back under its own name.
    failing.entry = text_of(copy / "no such entry");
    const restore_result failed = run(failing);
    EXPECT_FALSE(failed.succeeded);
    // The copy step's own reason, its English naming the command.
    EXPECT_EQ(failed.failure.kind, reason_kind::command_failed) << failed.reason;
    EXPECT_FALSE(failed.failure.field("program").empty());
    EXPECT_EQ(failed.failure.english, failed.reason);
    // "alpha" is what the first restore put there, so the failed one has lost nothing.
    EXPECT_EQ(file_text(source / "a.txt"), "alpha");
    EXPECT_EQ(names_in(disk.path()), (std::vector<std::string>{"chosen", "dest", "src"}));
}

// A folder to restore into on a drive letter that is not there is told as the drive.
TEST_F(restore_run, a_target_on_a_drive_that_is_not_there_is_told_as_the_drive) {
    if (platform::native_profile() != platform::platform_profile::windows) {
        GTEST_SKIP() << "only Windows names drives by letter";
    }
    char letter = 'Y';
    std::error_code error;
    // Walks down from Y to a letter with no drive: with Y and X in use it stops at W. The
    // error_code overload returns false where the plain one would throw, so a drive that cannot be
    // read counts as not there.
    while (letter > 'D' && fs::exists(fs::path(std::string{letter, ':', '\\'}), error)) {
        --letter;
    }
    restore_job job = job_of(restore_action::restore_to);
    job.target_folder = std::string{letter, ':', '\\'} + "Восстановленное";
    const restore_result failed = run(job);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.failure.kind, reason_kind::drive_missing) << failed.reason;
    // The drive is told as letter and colon, without the backslash, while the folder field repeats
    // the whole target.
    EXPECT_EQ(failed.failure.field("drive"), (std::string{letter, ':'}));
    EXPECT_EQ(failed.failure.field("folder"), job.target_folder);
}

TEST_F(restore_run, a_check_names_what_differs_between_the_copy_and_its_source) {
    restore_job same = job_of(restore_action::check);
    same.source = text_of(source);
    same.compare_all = true;
    const restore_result alike = run(same);
    // `checked` tells that the comparison could be made, `succeeded` that it found no difference.
    // A copy that differs is checked but not succeeded; one that cannot be read is neither.
    EXPECT_TRUE(alike.checked && alike.succeeded) << alike.reason;

    write_file(source / "docs" / "b.txt", "BETA"); // the same size, bytes changed
    // Writing the file moved its time. Set back to the copy's, it leaves size and time alike and
    // the bytes as the only difference, which compare_all is there to find.
    fs::last_write_time(source / "docs" / "b.txt", fs::last_write_time(copy / "docs" / "b.txt"));
    fs::remove(copy / "a.txt");              // missing in the copy
    write_file(copy / "extra.txt", "extra"); // only in the copy
    restore_job changed = same;
    // The result of the first check is still filed under the old id, and run() would read it back
    // at once as the answer to this one.
    changed.id = new_job_id();
    const restore_result differs = run(changed);
    EXPECT_TRUE(differs.checked);
    EXPECT_FALSE(differs.succeeded);
    // One file changed, one missing in the copy and one found only there: a difference counts from
    // either side.
    EXPECT_EQ(differs.differing, 3);
    EXPECT_EQ(differs.first_differing,
              (std::vector<std::string>{"a.txt (missing in the copy)", "docs/b.txt (content)",
                                        "extra.txt (only in the copy)"}));
    const std::vector<taskstore::journal_record> journaled =
        taskstore::read_journal(program.path());
    ASSERT_FALSE(journaled.empty());
    const taskstore::journal_entry& told = journaled.back().entry;
    EXPECT_EQ(told.event, taskstore::journal_event::copy_checked);
    EXPECT_EQ(told.source, text_of(source));
    EXPECT_EQ(told.copy_path, text_of(copy));
    EXPECT_TRUE(told.detail.starts_with("differs: 3 files: a.txt (missing in the copy), "))
        << told.detail;

    restore_job gone = same;
    gone.id = new_job_id();
    // A copy that is not there is told as a check that could not be made, not as one in which
    // every file is missing.
    gone.entry = text_of(disk / "dest" / "no copy");
    const restore_result unchecked = run(gone);
    EXPECT_FALSE(unchecked.checked);
    EXPECT_NE(unchecked.reason.find("could not be compared"), std::string::npos);
    EXPECT_EQ(unchecked.failure.kind, reason_kind::copy_not_compared);
    EXPECT_NE(unchecked.failure.field("path").find("no copy"), std::string::npos)
        << unchecked.failure.field("path");
    expect_journaled(unchecked, "could not check: ");
}

// More files than a check samples, alike in size and time: only "every file's bytes" reads the
// one whose bytes changed.
TEST_F(restore_run, a_check_of_every_file_finds_a_change_the_sample_passes_over) {
    // Makes 66 files, f100 to f165. Starting at 100 gives the names equal length, so their order
    // by name is their order by number.
    constexpr int files = 2 * 32 + 2;
    fs::create_directories(source / "many");
    fs::create_directories(copy / "many");
    for (int k = 0; k < files; ++k) {
        const std::string name = "many/f" + std::to_string(100 + k);
        write_file(source / name, "same");
        // The changed file is the third, f102. Both texts are four bytes long and the times are
        // made equal below, so only reading the bytes tells them apart.
        write_file(copy / name, k == 2 ? "SAME" : "same");
        fs::last_write_time(copy / name, fs::last_write_time(source / name));
    }
    restore_job sampled = job_of(restore_action::check);
    sampled.source = text_of(source);
    const restore_result passed = run(sampled);
    // Guards the test itself: should the sample come to include f102, another file has to be the
    // changed one, or the second check proves nothing.
    ASSERT_TRUE(passed.checked && passed.succeeded) << "the sample reads the changed file";

    restore_job every = sampled;
    every.id = new_job_id();
    every.compare_all = true;
    const restore_result found = run(every);
    EXPECT_TRUE(found.checked);
    EXPECT_FALSE(found.succeeded);
    EXPECT_EQ(found.first_differing, std::vector<std::string>{"many/f102 (content)"});
}

// A whole archive is held against the source by its listing, in the system's own separators:
// a file whose CRC is not the source file's differs, one whose CRC is the same does not.
TEST_F(restore_run, an_archive_that_passes_its_test_is_held_against_the_source) {
    const fs::path archive = disk / "dest" / "src_01.12.2026.7z";
    write_file(archive, "7z");
    const std::string sep(1, platform::path_separator(platform::native_profile()));
    // Entries are listed under the top folder src, but a difference is named from inside it, as
    // docs/b.txt. The sizes 5 and 4 are those of "alpha" and "beta", so b.txt can differ by its
    // CRC alone. The two folders are marked in different ways, by "Folder = +" and by "Attributes
    // = D", and neither may be reported as a file.
    write_file(archive.string() + ".listing",
               "7-Zip\n\n--\nPath = " + text_of(archive) + "\nType = 7z\n\n----------\n" +
                   "Path = src\nFolder = +\n\n" + "Path = src" + sep +
                   "a.txt\nSize = 5\nCRC = D0E0396A\n\n" + "Path = src" + sep +
                   "docs\nAttributes = D\n\n" + "Path = src" + sep + "docs" + sep +
                   "b.txt\nSize = 4\nCRC = 0BADBEEF\n\n");
    restore_job check = job_of(restore_action::check);
    check.copy_path = text_of(archive);
    // With no entry named, the archive as a whole is checked.
    check.entry.clear();
    check.source = text_of(source);
    // Borrows the job runner's extension, so the name ends in .exe on Windows and has none where
    // programs carry none.
    check.seven_zip =
        text_of(platform::program_folder() /
                ("stand_in_seven_zip" + platform::job_runner_path().extension().string()));
    check.compare_all = true;
    const restore_result checked = run(check);
    EXPECT_TRUE(checked.checked) << checked.reason;
    EXPECT_EQ(checked.first_differing, std::vector<std::string>{"docs/b.txt (content)"});
}

TEST_F(restore_run, a_restore_whose_runner_died_is_settled_and_a_held_one_left_alone) {
    restore_job died = job_of(restore_action::restore_in_place);
    died.target_folder = text_of(disk.path());
    died.aside_name = "src.перед-восстановлением-24.12.2026 10-00";
    // As a runner killed mid-restore leaves it: the source set aside, the staging half made.
    fs::rename(source, disk / platform::to_path(died.aside_name));
    fs::create_directories(disk / restore_staging_name(died) / "src");
    fs::create_directories(disk / restore_interim_name(died));
    fs::create_directories(jobs_folder);
    // Written as a plain file that no process holds, which is what marks its runner as gone.
    write_file(restore_path(jobs_folder, died.id), restore_text(died));
    const restore_job running = job_of(restore_action::restore_to);
    // The test holds this description itself, in the place of a live runner. `held` has to outlive
    // the settling below, or this job would look stopped as well.
    const std::unique_ptr<platform::held_description> held = platform::held_description::create(
        restore_path(jobs_folder, running.id), restore_text(running));
    ASSERT_TRUE(held);

    settle_stopped_restores(jobs_folder);
    // The set-aside source has its name back, and the staging and interim folders are gone.
    EXPECT_EQ(names_in(disk.path()), (std::vector<std::string>{"chosen", "dest", "src"}));
    EXPECT_EQ(file_text(source / "a.txt"), "alpha");
    // The dead job still gets a result, so a reader waiting for one is told that the restore was
    // stopped.
    const std::optional<restore_result> settled = read_restore_result(jobs_folder, died.id);
    ASSERT_TRUE(settled);
    EXPECT_FALSE(settled->succeeded);
    EXPECT_EQ(settled->failure.kind, reason_kind::restore_stopped);
    EXPECT_FALSE(fs::exists(restore_path(jobs_folder, died.id)));
    EXPECT_TRUE(fs::exists(restore_path(jobs_folder, running.id)));
    EXPECT_FALSE(read_restore_result(jobs_folder, running.id));
}

// A restore's description its runner refuses gets a restore's result, which the window waits
// for, and no copy's outcome, which Monitor would take up; nothing is made in the folder.
TEST_F(restore_run, a_description_the_runner_refuses_is_answered_as_a_restore) {
    // From `chosen`, "../src" leads to the source folder itself, so taking this name would put the
    // restore on top of the source.
    restore_job beyond = job_of(restore_action::restore_to);
    beyond.name = "../src";
    // The job restores src, yet the name it sets aside belongs to docs.
    restore_job other_aside = job_of(restore_action::restore_in_place);
    other_aside.aside_name = "docs.перед-восстановлением-24.12.2026 10-00";
    for (const restore_job& job : {beyond, other_aside}) {
        SCOPED_TRACE(job.name + " " + job.aside_name);
        // Makes sure that the description is one the parser refuses, so the failure below comes
        // from reading it and not from a later step.
        ASSERT_FALSE(parse_restore(restore_text(job)));
        const restore_result refused = run(job);
        EXPECT_FALSE(refused.succeeded);
        EXPECT_EQ(refused.failure.kind, reason_kind::description_unreadable) << refused.reason;
        expect_journaled(refused);
        // The exact listing shows that neither the description nor a copy's outcome stays beside
        // the result.
        EXPECT_EQ(names_in(jobs_folder), std::vector<std::string>{job.id + ".restored"});
        // Both jobs use the same folder; the first result would otherwise appear in the second
        // one's listing.
        fs::remove(restore_result_path(jobs_folder, job.id));
    }
    EXPECT_EQ(names_in(target), std::vector<std::string>{});
    EXPECT_EQ(names_in(disk.path()), (std::vector<std::string>{"chosen", "dest", "src"}));
}

// A window closed while its job ran never reads the result: a day on it goes, unless its job is
// still described.
TEST_F(restore_run, an_unread_result_a_day_old_is_removed_when_restores_are_settled) {
    const restore_job old = job_of(restore_action::restore_to);
    const restore_job fresh = job_of(restore_action::restore_to);
    const restore_job running = job_of(restore_action::restore_to);
    fs::create_directories(jobs_folder);
    // Three results that differ in two things, age and description: `old` is aged and has none,
    // `fresh` is new and has none, `running` is aged but still described. Only the first may go.
    for (const restore_job* job : {&old, &fresh, &running}) {
        ASSERT_TRUE(write_restore_result(jobs_folder, restore_failure(*job, {})));
    }
    // Taken from the file clock, whose time points last_write_time accepts. 48 hours is well past
    // the one day allowed.
    const auto two_days_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(restore_result_path(jobs_folder, old.id), two_days_ago);
    fs::last_write_time(restore_result_path(jobs_folder, running.id), two_days_ago);
    const std::unique_ptr<platform::held_description> held = platform::held_description::create(
        restore_path(jobs_folder, running.id), restore_text(running));
    ASSERT_TRUE(held);

    settle_stopped_restores(jobs_folder);
    EXPECT_FALSE(read_restore_result(jobs_folder, old.id));
    EXPECT_TRUE(read_restore_result(jobs_folder, fresh.id));
    EXPECT_TRUE(read_restore_result(jobs_folder, running.id));
}

} // namespace
} // namespace telmaris::jobs
