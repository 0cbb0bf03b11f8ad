// A destination written rclone:<remote>:<path>: what is taken as one, what rclone could misread,
// and the copy job formed for it on both systems.
#include "jobs/copy_job.h"
#include "jobs/copy_overlap.h"
#include "jobs/remote_destination.h"
#include "taskstore/absolute_paths.h"
#include "taskstore/copy_commands.h"
#include "tests/support/task_items.h"

#include <gtest/gtest.h>

namespace telmaris::jobs {
namespace {

using platform::platform_profile;

// The parts expected from the text, or nothing where it is not taken as a remote place, which
// includes a plain local path such as `/srv/b`.
struct place_case {
    const char* text;
    std::optional<remote_place> place;
};

TEST(remote_destination, is_taken_apart_and_refused_where_rclone_could_misread_it) {
    // The remote's name ends at the first colon after the prefix, so `rclone:nas:b:c` gives `nas`
    // and `b:c`. A slash at the end is dropped, except when it is the whole path. A single letter
    // is refused because it reads as a Windows drive, while `c2` is a name like any other.
    const place_case cases[] = {
        {"rclone:nas:backups", remote_place{"nas", "backups"}},
        {"rclone:nas:backups/daily/", remote_place{"nas", "backups/daily"}},
        {"rclone:nas:", remote_place{"nas", ""}},
        {"rclone:nas:/srv/b", remote_place{"nas", "/srv/b"}},
        {"rclone:nas:/", remote_place{"nas", "/"}},
        {"rclone:my cloud:b", remote_place{"my cloud", "b"}},
        {"rclone:nas:b:c", remote_place{"nas", "b:c"}},
        // A switch to rclone, a name it cannot have, a step out of the path, a line break.
        {"rclone:-vv:b", std::nullopt},
        {"rclone:--config=/tmp/x:b", std::nullopt},
        {"rclone: nas:b", std::nullopt},
        {"rclone::b", std::nullopt},
        {"rclone:nas", std::nullopt},
        {"rclone:a/b:c", std::nullopt},
        {"rclone:a\\b:c", std::nullopt},
        {"rclone:nas:b/../etc", std::nullopt},
        {"rclone:nas:..", std::nullopt},
        {"rclone:nas:./b", std::nullopt},
        {"rclone:nas:b\nc", std::nullopt},
        {"rclone:nas:b\x7f", std::nullopt},
        {"rclone:c:backups", std::nullopt},
        {"rclone:Z:", std::nullopt},
        {"rclone:c2:backups", remote_place{"c2", "backups"}},
        {"/srv/b", std::nullopt},
    };
    for (const place_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(remote_place_of(c.text), c.place);
    }
}

TEST(remote_destination, names_below_it_as_rclone_takes_them_and_as_they_are_recorded) {
    // The target for rclone has no `rclone:` in front. An empty path gets no slash before the
    // name: `nas:docs` lies in the remote's default folder, whereas `nas:/docs` starts from its
    // root.
    EXPECT_EQ(rclone_target({"nas", "b"}, "docs"), "nas:b/docs");
    EXPECT_EQ(rclone_target({"nas", ""}, "docs"), "nas:docs");
    EXPECT_EQ(rclone_target({"nas", "/"}, "docs"), "nas:/docs");
    // The recorded form keeps the prefix, and exactly one slash joins the name whether or not the
    // folder already ends in one.
    EXPECT_EQ(remote_child("rclone:nas:b", "docs"), "rclone:nas:b/docs");
    EXPECT_EQ(remote_child("rclone:nas:b/", "docs"), "rclone:nas:b/docs");
    EXPECT_EQ(remote_child("rclone:nas:", "docs"), "rclone:nas:docs");
}

TEST(remote_destination, its_job_is_formed_alike_on_both_systems_and_overlaps_no_source) {
    // The profile is passed in as a value, so the results for both systems are checked on
    // whichever one runs the test.
    for (const platform_profile profile : {platform_profile::posix, platform_profile::windows}) {
        const bool windows = profile == platform_profile::windows;
        SCOPED_TRACE(windows ? "windows" : "posix");
        taskstore::task_item item =
            test::item(windows ? "C:\\Users\\a\\docs" : "/home/a/docs", 2, "rclone:nas:b");
        // Puts the date into the name: `docs` with {2026, 12, 24} becomes `docs_24.12.2026`.
        item.add_date1 = 1;
        ASSERT_EQ(taskstore::path_refusal(item, 1, profile), std::nullopt);
        const std::optional<copy_job> job =
            taskstore::build_copy_commands(item, 1, "rar", {2026, 12, 24}, profile, "1-2");
        ASSERT_TRUE(job);
        EXPECT_EQ(job->destination_folder, "rclone:nas:b");
        EXPECT_EQ(job->final_name, "docs_24.12.2026");
        EXPECT_EQ(job->copy_path, "rclone:nas:b/docs_24.12.2026");
        EXPECT_EQ(job->kind, copy_kind::folder);
        EXPECT_TRUE(job->commands.empty()) << "rclone's steps are the runner's own";
        // The source is a local path and the destination a remote one, so neither can lie inside
        // the other.
        EXPECT_EQ(copy_overlap_refusal(*job), std::nullopt);

        // The archive is made in the runner's local staging folder, its working folder.
        item.arc_on1 = 1;
        // The command set on the item is used instead of the "rar" passed below, and the copy's
        // name ends in .7z to match.
        item.arc_cmd1 = "7zz a -bso0";
        const std::optional<copy_job> archive =
            taskstore::build_copy_commands(item, 1, "rar", {2026, 12, 24}, profile, "1-2");
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->copy_path, "rclone:nas:b/docs_24.12.2026.7z");
        ASSERT_EQ(archive->commands.size(), 1U);
        // Windows gets a single string with the names quoted, POSIX five separate words. The
        // archive has no folder in front on either, as it is made in the working folder; the `./`
        // also keeps a name with a leading dash from being read as a switch.
        const std::vector<std::string> expected =
            windows ? std::vector<std::string>{R"("7zz" a -bso0 "docs_24.12.2026.7z" )"
                                               R"("C:\Users\a\docs")"}
                    : std::vector<std::string>{"7zz", "a", "-bso0", "./docs_24.12.2026.7z",
                                               "/home/a/docs"};
        EXPECT_EQ(archive->commands.front().args, expected);
    }
}

TEST(remote_destination, a_misreadable_remote_is_refused_before_its_job_is_formed) {
    const taskstore::task_item item = test::item("/home/a/docs", 2, "rclone:-x:b");
    const std::optional<failure_reason> refusal =
        taskstore::path_refusal(item, 1, platform_profile::posix);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, reason_kind::remote_not_valid);
    // The field carries the destination as it was written, prefix and path included, not just the
    // name that was refused.
    EXPECT_EQ(refusal->field("folder"), "rclone:-x:b");
}

TEST(remote_destination, its_copy_must_be_its_final_name_directly_below_it) {
    copy_job job;
    job.destination_folder = "rclone:nas:b";
    job.final_name = "docs";
    job.copy_path = "rclone:nas:b/docs";
    EXPECT_EQ(placement_refusal(job), std::nullopt);
    // The path still ends in the final name, but its folder is `other` and not `b`.
    job.copy_path = "rclone:nas:other/docs";
    ASSERT_TRUE(placement_refusal(job));
    EXPECT_EQ(placement_refusal(job)->kind, reason_kind::path_not_in_destination);
    // The copy path below is again exactly the destination, a slash and the final name, so the
    // placement agrees. The name itself is refused, since its `..` would step out of `b`.
    job.final_name = "../docs";
    job.copy_path = "rclone:nas:b/../docs";
    EXPECT_EQ(placement_refusal(job)->kind, reason_kind::name_not_plain);
}

} // namespace
} // namespace telmaris::jobs
