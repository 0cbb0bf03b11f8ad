/*
 * Checks that the notice about hard links is written to the journal at most once a day for a
 * destination folder. Each call of note_links_unsupported is followed by a count of such records
 * in the journal on disk, so the calls build on one another and their order matters.
 */
#include "runner/links_unsupported.h"
#include "taskstore/clock.h"
#include "taskstore/last_copies.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace telmaris::runner {
namespace {

namespace fs = std::filesystem;

std::size_t told(const fs::path& program) {
    std::size_t lines = 0;
    for (const taskstore::journal_record& record : taskstore::read_journal(program)) {
        lines += record.entry.event == taskstore::journal_event::links_unsupported ? 1 : 0;
    }
    return lines;
}

// Item and destination number are the same for any folder, so only the folder itself can tell two
// jobs apart.
jobs::copy_job job_into(const fs::path& folder) {
    jobs::copy_job job;
    job.item = 1;
    job.destination = 1;
    job.source = platform::path_text(folder / "src");
    job.destination_folder = platform::path_text(folder);
    return job;
}

TEST(links_unsupported, told_once_a_day_for_each_destination_folder) {
    const test::temp_folder program;
    // The journal lies in the folder above this one, where told reads it.
    const fs::path jobs = program / "jobs";
    const test::temp_folder fat;
    const test::temp_folder other;
    // The day before, the same folder was told: today it is told again.
    test::write_file(
        program / taskstore::journal_file_name,
        taskstore::journal_line({taskstore::journal_event::links_unsupported, 1, 1, "", "",
                                 "hard links cannot be made in " + platform::path_text(fat.path()) +
                                     ": its copies are made whole"},
                                {2000, 1, 1}, "9:00:00"));
    note_links_unsupported(jobs, job_into(fat.path()));
    // The line written above for 2000 is counted too: one old and one new.
    EXPECT_EQ(told(program.path()), 2u);
    note_links_unsupported(jobs, job_into(fat.path()));
    EXPECT_EQ(told(program.path()), 2u) << "the second copy of the day is not told";
    note_links_unsupported(jobs, job_into(other.path()));
    EXPECT_EQ(told(program.path()), 3u) << "another folder is";
}

} // namespace
} // namespace telmaris::runner
