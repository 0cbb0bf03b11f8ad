/*
 * Finds the earlier copy that a new one can share unchanged files with, and stores its path in the
 * job. Candidates come from the ledger, or from the journal when the destination keeps every copy,
 * and both are walked from the back so that the latest record wins. Each must also pass the same
 * check of its name and of what is on disk now, so a newer record that fails it gives way to an
 * older one.
 */
#include "taskstore/previous_copy.h"

#include "jobs/link_source.h"
#include "platform/file_ops.h"
#include "taskstore/destination.h"
#include "taskstore/last_copies.h"
#include "taskstore/linked_destinations.h"

#include <system_error>

namespace telmaris::taskstore {
namespace {

// Whether `path` is a copy `job` may link from: one of its copy names, still a folder there.
bool may_link_from(const jobs::copy_job& job, const std::string& path) {
    // The name check reads link_from, so the candidate is tried on a copy and the caller's job
    // stays unchanged.
    jobs::copy_job linked = job;
    linked.link_from = path;
    std::error_code error;
    return jobs::link_source_name(linked) &&
           std::filesystem::symlink_status(platform::to_path(path), error).type() ==
               std::filesystem::file_type::directory;
}

} // namespace

std::optional<std::string> previous_copy(const jobs::copy_job& job, int index,
                                         const copy_ledger& ledger) {
    for (auto record = ledger.rbegin(); record != ledger.rend(); ++record) {
        if (record->item == index && record->destination == job.destination &&
            may_link_from(job, record->path)) {
            return record->path;
        }
    }
    return std::nullopt;
}

std::optional<std::string> previous_kept_copy(const jobs::copy_job& job,
                                              const std::vector<journal_record>& records) {
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const journal_entry& entry = record->entry;
        const bool kept = entry.event == journal_event::job_succeeded ||
                          entry.event == journal_event::job_succeeded_with_errors;
        // Matched by source, not by item number as in the ledger search.
        if (kept && entry.source == job.source && entry.destination == job.destination &&
            may_link_from(job, entry.copy_path)) {
            return entry.copy_path;
        }
    }
    return std::nullopt;
}

void link_to_previous_copy(jobs::copy_job& job, const task_item& item, int index,
                           const options& options, const copy_ledger& ledger,
                           const std::filesystem::path& program_folder,
                           platform::platform_profile profile) {
    if (!links_copies(options, item, job.destination, profile)) {
        return;
    }
    // The journal is read only for a destination that keeps every copy; the others need just the
    // ledger already in hand.
    const std::optional<std::string> previous =
        destination_of(item, job.destination).keeps_all()
            ? previous_kept_copy(job, read_journal(program_folder))
            : previous_copy(job, index, ledger);
    job.link_from = previous.value_or("");
}

} // namespace telmaris::taskstore
