#include "monitor/credit_plan.h"

#include "monitor/item_run.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/outcome_entry.h"
#include "taskstore/task_files.h"

#include <utility>

namespace telmaris::monitor {
namespace {

// Unreadable and missing differ: an unreadable ledger gives nothing, so copies are counted but not
// recorded, while a missing one starts as an empty ledger that can be written.
std::optional<taskstore::copy_ledger> records_of(const file_read& ledger) {
    if (!ledger.readable) {
        return std::nullopt;
    }
    return ledger.text ? taskstore::parse_ledger(*ledger.text) : taskstore::copy_ledger{};
}

taskstore::journal_entry deletion_entry(const jobs::copy_job& job, const old_copy& copy,
                                        platform::platform_profile profile) {
    return taskstore::rotated_out_entry(job.item, job.destination, job.source,
                                        platform::with_trailing_separator(copy.folder, profile) +
                                            copy.name);
}

std::string_view bucket_words(taskstore::keep_bucket bucket) {
    switch (bucket) {
    case taskstore::keep_bucket::day:
        return "days";
    case taskstore::keep_bucket::week:
        return "weeks";
    case taskstore::keep_bucket::month:
        return "months";
    case taskstore::keep_bucket::year:
        break;
    }
    return "years";
}

taskstore::journal_entry thinned_entry(const jobs::copy_job& job, const thinned_copy& thinned,
                                       platform::platform_profile profile) {
    const taskstore::thinning_rule& rule = thinned.rule;
    return {taskstore::journal_event::copy_thinned,
            job.item,
            job.destination,
            job.source,
            platform::with_trailing_separator(thinned.copy.folder, profile) + thinned.copy.name,
            "no longer kept by the " + std::string(bucket_words(thinned.no_longer)) +
                " of thinning " + std::to_string(rule.days) + "," + std::to_string(rule.weeks) +
                "," + std::to_string(rule.months) + "," + std::to_string(rule.years)};
}

} // namespace

credit_plan plan_credit(const taskstore::task_table& table, const file_read& ledger,
                        const file_read& settings, const std::vector<collected_outcome>& outcomes,
                        std::vector<std::string> in_use, platform::platform_profile profile,
                        const taskstore::options& options, taskstore::calendar_date today) {
    // No copy just made is rotated out, as none still being written is.
    for (const collected_outcome& collected : outcomes) {
        in_use.push_back(collected.outcome.job.copy_path);
    }
    std::optional<taskstore::copy_ledger> records = records_of(ledger);
    credit_plan plan{table, std::nullopt, {}, {}, {}, {}};
    bool recorded = false;
    for (const collected_outcome& collected : outcomes) {
        const jobs::copy_job& job = collected.outcome.job;
        plan.intent.outcome_ids.push_back(job.id);
        if (job.origin != jobs::job_origin::monitor ||
            collected.outcome.state != jobs::job_state::succeeded) {
            continue;
        }
        const thinning_context thinning{&options, today, !collected.outcome.made_with_errors()};
        credit result =
            credit_copy(plan.table, job, in_use, records ? &*records : nullptr, profile, thinning);
        if (result.refusal) {
            // Not ours to credit: the outcome goes with the others, and nothing is done for it.
            plan.records.push_back({taskstore::journal_event::job_file_refused, job.item,
                                    job.destination, job.source, job.copy_path,
                                    "the outcome " + platform::path_text(collected.file) +
                                        " names no copy of its item: " + *result.refusal});
            plan.refused.insert(job.id);
            continue;
        }
        recorded = recorded || result.recorded;
        if (result.recorded) {
            plan.records.push_back({taskstore::journal_event::copy_recorded,
                                    job.item,
                                    job.destination,
                                    job.source,
                                    job.copy_path,
                                    {}});
        }
        if (result.old_copy) {
            plan.deletions.push_back(deletion_entry(job, *result.old_copy, profile));
            plan.intent.old_copies.push_back(std::move(*result.old_copy));
        }
        for (thinned_copy& thinned : result.thinned) {
            plan.deletions.push_back(thinned_entry(job, thinned, profile));
            plan.intent.old_copies.push_back(std::move(thinned.copy));
        }
    }
    // A copy that took its own record's place can leave the ledger as it was. It is written all
    // the same, but the intent log is told it does not change, so that a start after a kill never
    // reads the unchanged ledger as a credit not begun and credits its copies twice.
    if (recorded) {
        plan.ledger_text = taskstore::ledger_text(*records);
    } else {
        plan.intent.old_copies.clear();
        plan.deletions.clear();
    }
    plan.intent.ledger = {
        ledger.text, {}, recorded && plan.ledger_text != ledger.text, std::nullopt};
    // settings.ini is written whenever a watched job ends, even one that changed no count.
    plan.intent.settings = {settings.text, taskstore::settings_file_text(plan.table),
                            settings.readable, std::nullopt};
    return plan;
}

} // namespace telmaris::monitor
