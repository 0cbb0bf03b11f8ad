// A hand-edited task can hold a relative path; through the built Monitor and job runner it never
// reaches a program, where "-sdel" would be the archiver's switch to delete what it archived.
#include "taskstore/last_copies.h"
#include "tests/e2e/monitor_program.h"

#include <gtest/gtest.h>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::file_text;
using test::write_file;

class relative_paths : public test::monitor_program {};

TEST_F(relative_paths, a_relative_source_named_like_a_switch_is_refused_and_left_in_place) {
    // The stand-in archiver logs every run; with "-sdel" among its arguments it would delete.
    const fs::path log = disk / "archiver.log";
    const fs::path archiver = disk / "archiver";
    write_file(archiver,
               "#!/bin/sh\necho \"$@\" >> '" + log.string() +
                   "'\nfor a; do [ \"$a\" = -sdel ] && rm -f ./*; done\nprintf x > \"$1\"\n");
    fs::permissions(archiver, fs::perms::owner_all);
    write_file(program / "-sdel", "the user's file");
    taskstore::task_item item = folder_item("-sdel", disk / "dest");
    item.kind = 1;
    item.arc_on1 = 1;
    item.arc_cmd1 = archiver.string() + " a";
    save({item});

    ASSERT_EQ(run_once(), 1) << "the refused copy is a failure";
    EXPECT_EQ(file_text(program / "-sdel"), "the user's file");
    EXPECT_FALSE(fs::exists(log)) << "the archiver was run: " << file_text(log);
    EXPECT_TRUE(fs::is_empty(disk / "dest"));
    EXPECT_EQ(loaded().item(1).made1, 0);
    bool told = false;
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        told = told || (record.entry.event == taskstore::journal_event::destination_skipped &&
                        record.entry.detail == "the source -sdel is not an absolute path");
    }
    EXPECT_TRUE(told) << "the journal does not say why the copy was refused";
}

} // namespace
} // namespace telmaris
