/*
 * Clears up what interrupted work left behind: temporaries in the program and jobs folders, and
 * folders set aside for deletion in the local destinations. Before a deletion is carried out,
 * deletes_in_destination can check its description against the task and the ledger, and it
 * journals each refusal. The deletions found in destinations are handed to the job starter, not
 * done here.
 */
#include "monitor/leftovers.h"

#include "jobs/copy_job.h"
#include "jobs/job_files.h"
#include "jobs/remote_destination.h"
#include "monitor/copy_names.h"
#include "monitor/rotation.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/profile.h"
#include "taskstore/destination.h"
#include "taskstore/task_file_names.h"

#include <set>
#include <string>
#include <system_error>

namespace telmaris::monitor {

// Meant for start-up, since some tests below take a writer to be dead because of it. Finished
// outcomes and intent logs are left in place; what goes is temporaries, the unfinished ledger
// rewrite and descriptions nobody holds.
void remove_leftover_temporaries(const std::filesystem::path& program_folder) {
    using namespace taskstore;
    for (const char* name : {task_file_name, settings_file_name, arc_file_name, ledger_file_name,
                             new_ledger_file_name}) {
        platform::remove_temporaries_of(program_folder / name);
    }
    // The ledger itself is whole; a rewrite that never became it is nobody's.
    platform::delete_file(program_folder / new_ledger_file_name);
    const std::filesystem::path jobs = jobs::jobs_folder_of(program_folder);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(jobs, error)) {
        const std::string name = platform::path_text(entry.path().filename());
        // A description a killed starter was still writing; a live one holds its own.
        if ((name.ends_with(".job.new") || name.ends_with(".deletion.new")) &&
            !platform::description_is_held(entry.path())) {
            platform::delete_file(entry.path());
            continue;
        }
        // An outcome is written while its job's description is held, or by a starter refusing a
        // job: at start-up the temporary of an outcome without a description is a dead writer's.
        const auto outcome = name.find(std::string(jobs::outcome_extension) + ".");
        // The added dot tells a temporary from the outcome itself, whose name ends with the
        // extension. The part before it is the job id, used to look for the description.
        if (outcome != std::string::npos) {
            const std::string id = name.substr(0, outcome);
            if (!std::filesystem::exists(jobs::description_path(jobs, id), error)) {
                platform::remove_temporaries_of(jobs::outcome_path(jobs, id));
            }
            continue;
        }
        const auto credit = name.rfind(".credit");
        // The 7 is the length of ".credit". In "a.credit.tmp" it is found at 1, and 8 is less than
        // 12, so the temporaries of "a.credit" go. The log "a.credit" itself gives 8 of 8 and is
        // left for finish_interrupted_credits.
        if (credit != std::string::npos && credit + 7 < name.size()) {
            platform::remove_temporaries_of(entry.path().parent_path() /
                                            name.substr(0, credit + 7));
        }
    }
}

// True only when the folder is a destination of the task and the name is plain; a deletion that
// names a copy must also pass the ledger and item checks. A refusal is journaled before false is
// returned.
bool deletes_in_destination(const taskstore::task_table& task, const jobs::deletion_job& deletion,
                            const std::optional<taskstore::copy_ledger>& ledger,
                            const taskstore::run_journal& journal) {
    const platform::platform_profile profile = platform::native_profile();
    bool in_destination = false;
    for (int j = 1; j <= task.item_count() && !in_destination; ++j) {
        for (const int d : {1, 2}) {
            const taskstore::const_destination dest = taskstore::destination_of(task.item(j), d);
            if (dest.is_set() && same_copy_path(dest.path, deletion.folder) &&
                jobs::is_plain_name(deletion.name, profile)) {
                in_destination = true;
            }
        }
    }
    if (!in_destination) {
        journal.write(
            {taskstore::journal_event::job_file_refused,
             0,
             0,
             {},
             platform::with_trailing_separator(deletion.folder, profile) + deletion.name,
             "the deletion " + deletion.id + " lies in no destination folder of the task"});
        return false;
    }
    // Without a copy named, the deletion is of a folder already set aside, and the destination
    // check is enough.
    if (deletion.copy.empty()) {
        return true;
    }
    const std::string copy = jobs::remote_child(deletion.folder, deletion.copy);
    // An unreadable ledger refuses the deletion, since nothing then shows that the copy is no
    // longer recorded. The list of paths in use is passed empty here, so this check does not cover
    // running copies.
    if (ledger && deletable_copy(copy, deletion.folder, {}, *ledger) &&
        is_copy_in(task, {deletion.folder, deletion.copy}, profile)) {
        return true;
    }
    journal.write({taskstore::journal_event::job_file_refused,
                   0,
                   0,
                   {},
                   copy,
                   "the deletion " + deletion.id + " names no old copy of an item of the task"});
    return false;
}

// Finds folders whose deletion was begun but has no description left in the jobs folder, and
// starts it again.
void delete_leftovers_set_aside(const taskstore::task_table& table,
                                const std::filesystem::path& jobs_folder,
                                jobs::job_starter& starter) {
    // A set, so that a folder shared by several items is looked through once and its leftovers are
    // not started twice.
    std::set<std::string> folders;
    for (int j = 1; j <= table.item_count(); ++j) {
        for (const int d : {1, 2}) {
            const taskstore::const_destination dest = taskstore::destination_of(table.item(j), d);
            // A remote's leftovers are cleared by its next copy, over the network.
            if (dest.is_set() && !jobs::is_remote_destination(dest.path)) {
                folders.insert(dest.path);
            }
        }
    }
    std::error_code error;
    for (const std::string& folder : folders) {
        // A folder that cannot be opened sets `error` and gives an empty range, so the other
        // destinations are still visited.
        for (const auto& entry :
             std::filesystem::directory_iterator(platform::to_path(folder), error)) {
            const std::string name = platform::path_text(entry.path().filename());
            if (!jobs::is_deleting_name(name)) {
                continue;
            }
            const std::string id = jobs::deleting_id(name);
            // An existing description means the deletion is already on record, and starting it
            // here would double it. The id comes from a name found in the destination, so it is
            // checked before a path is built from it.
            if (jobs::is_safe_job_id(id) &&
                std::filesystem::exists(jobs::deletion_path(jobs_folder, id), error)) {
                continue;
            }
            // The old id is kept when it passes the check, otherwise a new one is made; the name
            // on the disk stays the same either way.
            starter.start_deletion(
                {jobs::is_safe_job_id(id) ? id : jobs::new_job_id(), folder, name});
        }
    }
}

} // namespace telmaris::monitor
