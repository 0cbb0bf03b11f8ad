// Old copies set aside and deleted by the real job runner in the background.
#include "jobs/deletion_job.h"
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "jobs/running_jobs.h"
#include "platform/job_description.h"
#include "tests/jobs/real_run_support.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include "tests/platform/directory_links_win.h"

#include <windows.h>
#endif

namespace telmaris::jobs {
namespace {

namespace fs = std::filesystem;
using platform::description_is_held;
using platform::path_text;
using platform::to_path;
using test::file_text;
using test::temp_folder;
using test::write_file;

#ifndef _WIN32
TEST(deletion_job, a_copy_set_aside_is_deleted_whole_in_the_background_never_through_a_link) {
    const temp_folder folder;
    const fs::path dest = folder / "dest";
    fs::create_directories(dest / "copy" / "sub");
    fs::create_directories(folder / "outside");
    write_file(folder / "outside" / "precious.txt", "p");
    write_file(dest / "copy" / "sub" / "a.txt", "a");
    // A folder without write permission does not let an ordinary user remove its entries, so the
    // runner has to restore that permission before a.txt can go.
    fs::permissions(dest / "copy" / "sub", fs::perms::owner_read | fs::perms::owner_exec);
    // A deletion that descended through this link would remove precious.txt, which stands outside
    // the destination.
    fs::create_directory_symlink(folder / "outside", dest / "copy" / "link");

    const std::optional<deletion_job> set_aside = set_aside_for_deletion(dest.string(), "copy");
    ASSERT_TRUE(set_aside);
    // Setting aside takes the old name away at once and moves the contents to a deleting name in
    // the same folder; the slow part is left to the runner.
    EXPECT_FALSE(fs::exists(dest / "copy"));
    EXPECT_TRUE(is_deleting_name(set_aside->name));
    EXPECT_EQ(file_text(dest / set_aside->name / "sub" / "a.txt"), "a") << "set aside whole";

    system_job_starter starter(folder / "program");
    starter.start_deletion(*set_aside);
    // Both folders have to become empty: the destination of the copy set aside, and the jobs
    // folder of the description. Unlike a copy job, a finished deletion leaves no outcome there.
    EXPECT_TRUE(test::eventually([&] {
        return fs::is_empty(dest) && fs::is_empty(starter.jobs_folder());
    })) << "the deletion did not finish, or left its description";
    EXPECT_EQ(file_text(folder / "outside" / "precious.txt"), "p");
}
#else
// Copies keep their sources' read-only and hidden attributes, folders' too.
TEST(deletion_job, a_copy_set_aside_is_deleted_whole_in_the_background) {
    const temp_folder folder;
    const fs::path dest = folder / "dest";
    // The name goes through to_path because a narrow string given straight to fs::path is read in
    // the system's code page on Windows, which may garble Cyrillic letters.
    fs::create_directories(dest / "copy" / to_path("Документы"));
    write_file(dest / "copy" / to_path("Документы") / "a.txt", "a");
    // Windows refuses to delete a read-only file or folder, so the runner must clear the attribute
    // on both before removing them.
    for (const fs::path& entry :
         {dest / "copy" / to_path("Документы") / "a.txt", dest / "copy" / to_path("Документы")}) {
        ::SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    }

    const std::optional<deletion_job> set_aside = set_aside_for_deletion(path_text(dest), "copy");
    ASSERT_TRUE(set_aside);
    EXPECT_FALSE(fs::exists(dest / "copy"));
    EXPECT_TRUE(is_deleting_name(set_aside->name));
    EXPECT_EQ(file_text(dest / set_aside->name / to_path("Документы") / "a.txt"), "a")
        << "set aside whole";

    system_job_starter starter(folder / "program");
    starter.start_deletion(*set_aside);
    EXPECT_TRUE(test::eventually([&] {
        return fs::is_empty(dest) && fs::is_empty(starter.jobs_folder());
    })) << "the deletion did not finish, or left its description";
}

// A junction or directory link inside the old copy goes by itself; what it points to stays.
TEST(deletion_job, a_copy_set_aside_is_deleted_never_through_a_link) {
    const temp_folder folder;
    const fs::path dest = folder / "dest";
    fs::create_directories(dest / "copy" / "sub");
    fs::create_directories(folder / "outside");
    write_file(folder / "outside" / "precious.txt", "p");
    write_file(dest / "copy" / "sub" / "a.txt", "a");
    // Tries the kinds of directory link this system allows and returns the names of those made.
    const std::vector<std::string> links =
        test::make_directory_links(folder / "outside", dest / "copy" / "sub");
    // With no link in the copy the canary would survive whatever the deletion does, so the test
    // stops here instead of passing for nothing.
    ASSERT_FALSE(links.empty()) << "no directory link can be made here";

    const std::optional<deletion_job> set_aside = set_aside_for_deletion(path_text(dest), "copy");
    ASSERT_TRUE(set_aside);
    system_job_starter starter(folder / "program");
    starter.start_deletion(*set_aside);
    // A deletion that could not finish keeps its description for the next start, let go.
    EXPECT_TRUE(test::eventually([&] {
        // Two endings count: the description is gone, or it is still there but no longer held by a
        // runner. Waiting only for the first would fail where a link cannot be removed.
        const std::vector<fs::path> left = job_files(starter.jobs_folder(), ".deletion");
        return left.empty() || !description_is_held(left.front());
    })) << "the deletion did not end";
    // The canary is checked after either ending, since it must survive an unfinished deletion too.
    EXPECT_EQ(file_text(folder / "outside" / "precious.txt"), "p");
    // Wine cannot remove a Linux link at all: there only the canary tells.
    if (links != std::vector<std::string>{"linux link"}) {
        EXPECT_TRUE(fs::is_empty(dest));
    }
}
#endif

TEST(deletion_job, only_names_of_the_deleting_pattern_are_ever_deleted) {
    const temp_folder folder;
    const fs::path dest = folder / "dest";
    fs::create_directories(dest / "user folder");
    write_file(dest / "user folder" / "mine.txt", "mine");
    // The name is checked before anything is removed, so an ordinary folder is refused with false
    // and stays.
    EXPECT_FALSE(delete_set_aside({new_job_id(), dest.string(), "user folder"}));
    // The bare prefix is refused as well: a deleting name needs an id after it.
    EXPECT_FALSE(delete_set_aside({new_job_id(), dest.string(), std::string(deleting_prefix)}));
    // deletion_text writes what it is given, so it is the parser that must turn down a bad name.
    EXPECT_FALSE(parse_deletion(deletion_text({new_job_id(), dest.string(), "user folder"})));
    // Paths in the jobs folder are built from the id, and one such as "../x" would lead out of it;
    // the name in this row has the right form, so the id decides.
    EXPECT_FALSE(parse_deletion(deletion_text({"../x", dest.string(), ".telmaris-deleting-x"})));

    // A crafted description handed to the runner as it is: the runner refuses it too.
    system_job_starter starter(folder / "program");
    const std::string id = new_job_id();
    starter.start_deletion({id, dest.string(), "user folder"});
    // The outcome file shows that the runner has dealt with the request, so the check below does
    // not pass merely because it came too early.
    EXPECT_TRUE(
        test::eventually([&] { return fs::exists(outcome_path(starter.jobs_folder(), id)); }));
    EXPECT_EQ(file_text(dest / "user folder" / "mine.txt"), "mine");
}

TEST(deletion_job, only_a_journaled_remote_deletion_says_it_was_thinned_by_a_rule) {
    // The accepted wording: a unit of time, here weeks, then exactly four counts parted by commas.
    const std::string thinned = "no longer kept by the weeks of thinning 7,4,0,0";
    deletion_job remote{"j1", "rclone:nas:backups", ".telmaris-deleting-j1", "docs_01.01.2020"};
    remote.item = 1;
    remote.destination = 2;
    remote.source = "/home/me/docs";
    remote.thinned = thinned;
    // This round trip is the baseline. The rows below start from the same job, so a refusal comes
    // from what the row changes.
    EXPECT_EQ(parse_deletion(deletion_text(remote)), remote);

    const struct {
        const char* why;
        std::string folder;
        std::string source;
        std::string thinned;
    } refused[] = {
        {"a local copy", "/media/backup", "", thinned},
        {"no source to journal it by", "rclone:nas:backups", "", thinned},
        {"no bucket", "rclone:nas:backups", "/s",
         "no longer kept by the fortnights of thinning 7,4,0,0"},
        {"three counts", "rclone:nas:backups", "/s",
         "no longer kept by the weeks of thinning 7,4,0"},
        {"five counts", "rclone:nas:backups", "/s",
         "no longer kept by the weeks of thinning 7,4,0,0,1"},
        {"a count not a number", "rclone:nas:backups", "/s",
         "no longer kept by the weeks of thinning 7,4,x,0"},
        {"a count too large", "rclone:nas:backups", "/s",
         "no longer kept by the weeks of thinning 7,4,10000,0"},
        {"other words", "rclone:nas:backups", "/s", "more copies than kept"},
    };
    for (const auto& row : refused) {
        deletion_job job = remote;
        job.folder = row.folder;
        // A copy name is kept only for rows with a remote folder: "/media/backup" gets an empty
        // one, the rclone rows keep docs_01.01.2020.
        job.copy = row.folder.starts_with("rclone:") ? remote.copy : std::string();
        job.source = row.source;
        job.thinned = row.thinned;
        EXPECT_FALSE(parse_deletion(deletion_text(job))) << row.why;
    }
}

TEST(deletion_job, a_stopped_deletion_is_started_again_and_a_held_one_is_left_alone) {
    const temp_folder folder;
    const fs::path dest = folder / "dest";
    const fs::path jobs = folder / "program" / "jobs";
    fs::create_directories(jobs);
    // Nobody holds this description, which is how a deletion looks whose runner ended before it
    // was done.
    const deletion_job stopped{new_job_id(), dest.string(), ".telmaris-deleting-stopped"};
    const deletion_job running{new_job_id(), dest.string(), ".telmaris-deleting-running"};
    write_file(deletion_path(jobs, stopped.id), deletion_text(stopped));
    // The held description must live to the end of the test, since dropping it would let go of the
    // file and make this deletion look stopped as well.
    const auto held =
        platform::held_description::create(deletion_path(jobs, running.id), deletion_text(running));
    // It has the header line and an id that fits its file name, but no folder or name, so it
    // cannot be parsed. It must be removed without keeping the stopped deletion from being
    // started.
    write_file(jobs / "0-damaged.deletion", "telmaris deletion 1\nid=0-damaged\n");

    // Stands in for the real starter and launches no process; it only notes which deletions it was
    // asked to start.
    struct recording_starter final : job_starter {
        using job_starter::job_starter;
        void start(const copy_job&) override {}
        void start_deletion(const deletion_job& deletion) override { asked.push_back(deletion); }
        std::vector<deletion_job> asked;
    } starter(folder / "program");
    restart_stopped_deletions(jobs, starter, [](const deletion_job&) { return true; });
    // Comparing the whole list shows that the stopped deletion was asked for once and the held one
    // not at all.
    EXPECT_EQ(starter.asked, std::vector<deletion_job>{stopped});
    EXPECT_FALSE(fs::exists(jobs / "0-damaged.deletion"));
    EXPECT_TRUE(fs::exists(deletion_path(jobs, running.id)));
}

} // namespace
} // namespace telmaris::jobs
