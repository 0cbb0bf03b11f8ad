/*
 * Checks that a failure_reason written as text reads back the same, in each of the three places it
 * is kept: a one-line detail, a job's outcome file and a restore's result file. Each test writes
 * with one function and reads with its partner, then compares whole values. Text without a known
 * kind is not an error: it becomes an unknown_reason that keeps every word, so lines and files
 * from before kinds still read. A malformed reason_field line in a file is an error, and the
 * parser then gives nothing.
 */
#include "jobs/failure_reason.h"
#include "jobs/job_files.h"
#include "jobs/restore_job.h"

#include <gtest/gtest.h>

namespace telmaris::jobs {
namespace {

// The detail's form survives whatever a path or an error line holds: quotes, colons, the form's
// own separators, backslashes and Cyrillic.
TEST(failure_reason, a_detail_gives_back_its_kind_fields_and_english) {
    // The "line" value holds x="1", which looks like a field of its own, and the second English
    // text has quotes and colons. Neither may be split there. The last reason has an empty value
    // and empty English, and both must come back as empty, not missing.
    const failure_reason reasons[] = {
        {reason_kind::destination_missing, {{"folder", "/mnt/Копии"}}, "the folder is gone"},
        {reason_kind::command_failed,
         {{"program", "C:\\Program Files\\7-Zip\\7z.exe"},
          {"status", "2"},
          {"line", "say \"no\": x=\"1\" \"\"; done"}},
         "the command exited with status 2; command: \"x\": y"},
        {reason_kind::runner_stopped, {}, "the job runner was stopped before the copy was done"},
        {reason_kind::copy_path_busy, {{"path", ""}}, ""},
    };
    for (const failure_reason& reason : reasons) {
        const std::string detail = reason_detail(reason, reason.english);
        SCOPED_TRACE(detail);
        EXPECT_EQ(reason_of_detail(detail), reason);
        EXPECT_TRUE(detail.starts_with(reason_token(reason.kind)));
    }
    // The English written is the second argument, not the reason's own: "the folder is gone" does
    // not appear.
    EXPECT_EQ(reason_detail(reasons[0], "English"),
              "destination-missing folder=\"/mnt/Копии\": English");
}

// Lines written before kinds, and texts that only look like the form, keep their whole text as
// the English of a reason of unknown kind.
TEST(failure_reason, any_other_detail_is_of_unknown_kind_and_kept_whole) {
    // Each text breaks the form at a different point. For example, destination-missing folder="/b"
    // has a known kind and a good field but no colon with English after it, so all of it is kept
    // as plain text.
    for (const char* detail : {
             "the destination folder /b does not exist",
             "the command exited with status 1; command: cp -pRf -- /a/. ./; exit status 1",
             "no-such-kind folder=\"/b\": the folder",
             "destination-missing folder=\"/b: unended",
             "destination-missing folder=/b: unquoted",
             "destination-missing folder=\"/b\"",
             "destination-missing Folder=\"/b\": a key of capitals",
             "",
         }) {
        SCOPED_TRACE(detail);
        EXPECT_EQ(reason_of_detail(detail), unknown_reason(detail));
    }
    // An unknown reason is written without a kind in front, so an old line that is read and
    // written again stays the same.
    EXPECT_EQ(reason_detail(unknown_reason("as it was"), "as it was"), "as it was");
}

TEST(failure_reason, an_outcome_file_keeps_the_kind_and_an_old_one_still_reads) {
    job_outcome outcome;
    outcome.job.id = "1-a";
    outcome.job.destination_folder = "/b";
    outcome.state = job_state::failed;
    outcome.reason = {reason_kind::staging_refused,
                      {{"folder", "/mnt/Копии"},
                       {"staging", ".telmaris-unfinished-1-a"},
                       {"cause", "no-room"},
                       {"error", "No space left on device"}},
                      "the destination folder /mnt/Копии is on a full disk"};
    const std::optional<job_outcome> read = parse_outcome(outcome_text(outcome));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->reason, outcome.reason);

    // An outcome written before reasons had kinds: its English reason is kept.
    const std::string old = "telmaris outcome 1\nid=1-a\ndestination_folder=/b\nstate=failed\n"
                            "reason=the destination folder /b does not exist\n";
    const std::optional<job_outcome> old_read = parse_outcome(old);
    ASSERT_TRUE(old_read);
    EXPECT_EQ(old_read->reason, unknown_reason("the destination folder /b does not exist"));
    // The same old text with one bad line added: a field without "=" has no key to go by, and the
    // whole outcome is refused rather than read without it.
    EXPECT_FALSE(parse_outcome(old + "reason_field=no equals sign\n"));
}

TEST(failure_reason, a_restore_result_file_keeps_the_kind_and_an_old_one_still_reads) {
    restore_job job;
    job.id = "1-r";
    job.copy_path = "/b/src_01.12.2026.7z";
    // The path itself contains "=". Only the one after the key may separate, or the value would
    // come back cut.
    restore_result refused =
        restore_failure(job, {reason_kind::restore_target_exists,
                              {{"path", "/д/chosen/a=b"}},
                              "/д/chosen/a=b already exists and is not replaced"});
    restore_result damaged = restore_failure(
        job, {reason_kind::archive_damaged,
              {{"archive", job.copy_path}, {"status", "2"}, {"line", "ERROR: CRC Failed : a"}},
              "the archive is damaged: the command exited with status 2"});
    // Action and checked are set by hand to make this the result of a check, so the round trip
    // covers them beside the failure.
    damaged.action = restore_action::check;
    damaged.checked = true;
    // A check that found differing files names them; it has no reason of its own.
    restore_result differs = restore_failure(job, {});
    differs.action = restore_action::check;
    differs.checked = true;
    differs.reason = "differs: 1 files: a.txt (content)";
    // Agrees with the single name listed in first_differing. The comparison below is of whole
    // results, so the count and the names must survive too.
    differs.differing = 1;
    differs.first_differing = {"a.txt (content)"};
    for (const restore_result& result : {refused, damaged, differs}) {
        SCOPED_TRACE(result.reason);
        EXPECT_EQ(parse_restore_result(restore_result_text(result)), result);
    }

    const std::string old = "telmaris restore result 1\nid=1-r\naction=restore_to\nsucceeded=0\n"
                            "reason=the source /d/src cannot be renamed to src.old\n";
    const std::optional<restore_result> old_read = parse_restore_result(old);
    ASSERT_TRUE(old_read);
    EXPECT_EQ(old_read->failure, unknown_reason("the source /d/src cannot be renamed to src.old"));
    // Here the kind is a known one, yet the field "x" without "=" is enough to refuse the whole
    // result.
    EXPECT_FALSE(parse_restore_result(old + "reason_kind=restore-stopped\nreason_field=x\n"));
}

} // namespace
} // namespace telmaris::jobs
