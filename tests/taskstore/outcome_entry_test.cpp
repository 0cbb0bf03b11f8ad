/*
 * Checks how outcome_entries turns an ended job into journal entries. A helper builds the same job
 * each time with only its state differing; the cases then fill in what matters to them and compare
 * the complete entries, wording included. A job gives one entry for its end, and when source files
 * could not be read, one more for each such file.
 */
#include "taskstore/outcome_entry.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

// Start and end are 12 apart, which is the "12 s" in the expected details.
jobs::job_outcome outcome(jobs::job_state state) {
    jobs::job_outcome made;
    made.job.item = 2;
    made.job.destination = 1;
    made.job.source = "/home/u/Docs";
    made.job.copy_path = "/b/Docs_08.04.2021";
    made.state = state;
    made.started = 100;
    made.ended = 112;
    return made;
}

TEST(outcome_entries, each_end_of_a_job_as_the_journal_tells_it) {
    jobs::job_outcome failed = outcome(jobs::job_state::failed);
    // The detail joins the reason's kind, its arguments as name="value", its English text, the
    // command, the exit status and the error line. The refused job below sets no command, status
    // or error line, and its detail ends after the English text.
    failed.reason = {jobs::reason_kind::command_failed,
                     {{"program", "cp"},
                      {"status", "1"},
                      {"line", "cp: error writing: No space left on device"}},
                     "the command exited with status 1"};
    failed.command = "cp -pRf -- /home/u/Docs/. ./";
    failed.exit_status = 1;
    failed.error_line = "cp: error writing: No space left on device";
    jobs::job_outcome refused = outcome(jobs::job_state::not_started);
    // Quotes inside an argument are doubled, so its closing quote can still be told apart: /b "x"
    // is written as folder="/b ""x""". The English text after it keeps them single.
    refused.reason = {jobs::reason_kind::destination_missing,
                      {{"folder", "/b \"x\""}},
                      "the destination folder /b \"x\" does not exist"};
    // Written before reasons had kinds: its English is the whole detail, as it always was.
    jobs::job_outcome old = outcome(jobs::job_state::failed);
    old.reason = jobs::unknown_reason("the destination folder /b does not exist");
    jobs::job_outcome partial = outcome(jobs::job_state::succeeded);
    // The state stays succeeded; the listed files alone turn the event into
    // job_succeeded_with_errors.
    partial.unreadable_files = {"/home/u/Docs/secret", "/home/u/Docs/gone"};
    jobs::job_outcome ruled = outcome(jobs::job_state::succeeded);
    ruled.left_out_files = 1204;
    jobs::job_outcome ruled_none = outcome(jobs::job_state::succeeded);
    // A count of 0 differs from no count: with rules that matched nothing the detail says "0 files
    // left out", while the plain succeeded case says nothing about rules.
    ruled_none.left_out_files = 0;

    const std::string docs = "/home/u/Docs";
    const std::string copy = "/b/Docs_08.04.2021";
    // Order counts in the comparison: the job's own entry comes first, then the unreadable files
    // in the order the job listed them. In those entries the file's path stands where the copy's
    // path otherwise does.
    const std::pair<jobs::job_outcome, std::vector<journal_entry>> cases[] = {
        {outcome(jobs::job_state::succeeded),
         {{journal_event::job_succeeded, 2, 1, docs, copy, "took 12 s"}}},
        {failed,
         {{journal_event::job_failed, 2, 1, docs, copy,
           "command-failed program=\"cp\" status=\"1\" line=\"cp: error writing: No space left "
           "on device\": the command exited with status 1; command: cp -pRf -- /home/u/Docs/. ./; "
           "exit status 1; cp: error writing: No space left on device"}}},
        {refused,
         {{journal_event::job_not_started, 2, 1, docs, copy,
           "destination-missing folder=\"/b \"\"x\"\"\": the destination folder /b \"x\" does "
           "not exist"}}},
        {ruled,
         {{journal_event::job_succeeded, 2, 1, docs, copy,
           "took 12 s; 1204 files left out by the item's rules"}}},
        {ruled_none,
         {{journal_event::job_succeeded, 2, 1, docs, copy,
           "took 12 s; 0 files left out by the item's rules"}}},
        {outcome(jobs::job_state::stopped),
         {{journal_event::job_stopped, 2, 1, docs, copy, "stopped on request after 12 s"}}},
        {old,
         {{journal_event::job_failed, 2, 1, docs, copy,
           "the destination folder /b does not exist"}}},
        {partial,
         {{journal_event::job_succeeded_with_errors, 2, 1, docs, copy,
           "took 12 s; 2 source files could not be read and were left out"},
          {journal_event::file_unreadable, 2, 1, docs, "/home/u/Docs/secret",
           "could not be read or vanished during the copy"},
          {journal_event::file_unreadable, 2, 1, docs, "/home/u/Docs/gone",
           "could not be read or vanished during the copy"}}},
    };
    for (const auto& [ended, expected] : cases) {
        // The failure message takes the first expected entry, so a case must list at least one.
        EXPECT_EQ(outcome_entries(ended), expected) << expected.front().detail;
    }
}

} // namespace
} // namespace telmaris::taskstore
