/*
 * Checks which earlier copy a folder copy may be linked from, and that this choice and the
 * resulting counts survive being written to the job's files and read back. linked_job builds one
 * fixed job, Docs copied into /b, and the tests vary its link_from and, once, its kind. The texts
 * are made and parsed in memory, and no job is started.
 */
#include "jobs/job_files.h"
#include "jobs/link_source.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace telmaris::jobs {
namespace {

// A path on this system from its posix form: "/b/x" is "C:\b\x" on Windows.
std::string native(std::string path) {
    if (platform::native_profile() == platform::platform_profile::windows) {
        std::replace(path.begin(), path.end(), '/', '\\');
        path = "C:" + path;
    }
    return path;
}

copy_job linked_job(std::string link_from) {
    copy_job job;
    job.id = "7";
    job.destination = 1;
    job.source = native("/home/u/Docs");
    job.destination_folder = native("/b");
    job.final_name = "Docs_24.12.2026";
    job.copy_path = native("/b/Docs_24.12.2026");
    job.link_from = std::move(link_from);
    return job;
}

TEST(link_source_name, only_a_copy_name_of_the_item_directly_in_the_destination_is_linked_from) {
    // All are judged for the item Docs and the destination /b. 31.02.2026 has the right shape but
    // is no date, /b/../ begins in the destination yet leads out of it, and /bb merely shares its
    // first letters, so comparing text prefixes would not do.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {native("/b/Docs_23.12.2026"), "Docs_23.12.2026"},
        {native("/b/Docs"), "Docs"},
        {"", std::nullopt},
        {native("/b/Other_23.12.2026"), std::nullopt},
        {native("/b/Docs_23.12.26"), std::nullopt},
        {native("/b/Docs_31.02.2026"), std::nullopt},
        {native("/b/Docs_23.12.2026.7z"), std::nullopt},
        {native("/b/sub/Docs_23.12.2026"), std::nullopt},
        {native("/b/../Docs_23.12.2026"), std::nullopt},
        {native("/c/Docs_23.12.2026"), std::nullopt},
        {native("/bb/Docs_23.12.2026"), std::nullopt},
    };
    for (const auto& [from, name] : cases) {
        SCOPED_TRACE(from);
        EXPECT_EQ(link_source_name(linked_job(from)), name);
    }
    // The same path is accepted in the table above, so the kind alone turns the answer to nothing.
    copy_job archive = linked_job(native("/b/Docs_23.12.2026"));
    archive.kind = copy_kind::archive;
    EXPECT_EQ(link_source_name(archive), std::nullopt) << "only a folder copy links";
}

TEST(link_source_name, the_previous_copy_and_the_counts_travel_in_the_job_files) {
    const copy_job job = linked_job(native("/b/Docs_23.12.2026"));
    EXPECT_EQ(parse_description(description_text(job)), job);
    // A description written before linked copies has no such line: the copy is made whole.
    const copy_job whole = linked_job("");
    EXPECT_EQ(description_text(whole).find("link_from"), std::string::npos);
    EXPECT_EQ(parse_description(description_text(whole)), whole);

    job_outcome made;
    made.job = job;
    made.state = job_state::succeeded;
    made.linked = link_counts{5, 2, 4096};
    const std::optional<job_outcome> read = parse_outcome(outcome_text(made));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->linked, made.linked);
    // Missing counts must come back as missing, not as three zeros.
    made.linked.reset();
    EXPECT_EQ(parse_outcome(outcome_text(made))->linked, std::nullopt);
}

} // namespace
} // namespace telmaris::jobs
