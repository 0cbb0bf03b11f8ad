#include "taskstore/previous_copy.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

namespace telmaris::taskstore {
namespace {

namespace fs = std::filesystem;

// The ledger of a destination holding copies of two items, some of them gone or replaced.
TEST(previous_copy, the_newest_recorded_copy_still_standing_whole) {
    const test::temp_folder disk;
    const auto path = [&](const char* name) { return platform::path_text(disk / "b" / name); };
    fs::create_directories(disk / "b" / "docs_01.12.2026");
    fs::create_directories(disk / "b" / "docs_02.12.2026");
    fs::create_directories(disk / "b" / "mail_04.12.2026");
    fs::create_directories(disk / "elsewhere" / "docs_06.12.2026");
    // Where links cannot be made (under Wine), the record names nothing, which is passed over too.
    std::error_code no_links;
    fs::create_directory_symlink(disk / "b" / "docs_01.12.2026", disk / "b" / "docs_05.12.2026",
                                 no_links);
    test::write_file(disk / "b" / "docs_07.12.2026", "a file, not a copy");

    jobs::copy_job job;
    job.source = platform::path_text(disk / "docs");
    job.destination = 1;
    job.destination_folder = platform::path_text(disk / "b");
    job.kind = jobs::copy_kind::folder;
    copy_ledger ledger{
        {1, 1, path("docs_01.12.2026")},
        {1, 1, path("docs_02.12.2026")},
        {1, 1, path("docs_03.12.2026")}, // rotated out by hand: gone
        {2, 1, path("mail_04.12.2026")}, // another item's
        {1, 2, path("docs_02.12.2026")}, // another destination's record
        {1, 1, path("docs_05.12.2026")}, // a link to a folder
        {1, 1, platform::path_text(disk / "elsewhere" / "docs_06.12.2026")},
        {1, 1, path("docs_07.12.2026")},
    };
    EXPECT_EQ(previous_copy(job, 1, ledger), path("docs_02.12.2026"));
    EXPECT_EQ(previous_copy(job, 2, ledger), std::nullopt) << "mail is no copy name of docs";
    ledger.erase(ledger.begin(), ledger.begin() + 2);
    EXPECT_EQ(previous_copy(job, 1, ledger), std::nullopt);
}

} // namespace
} // namespace telmaris::taskstore
