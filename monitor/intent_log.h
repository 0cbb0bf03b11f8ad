#pragma once

#include "monitor/rotation.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_table.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Crediting copies changes the ledger and settings.ini, then retires the outcomes it credited:
// three steps a kill can part. An intent log written before them (jobs/<id>.credit) tells how the
// two files were and what settings.ini becomes; at the next start an interrupted credit whose
// ledger was written is finished from it, and one whose ledger was not is undone, its outcomes
// left to be credited again, so that every outcome is credited once, never twice and never lost.
// A credit whose ledger cannot be written is given up at once as if it had not begun: its log
// goes and its outcomes wait for the next look.
namespace telmaris::monitor {

/// A task file as it was before the credit and as the credit leaves it. The log keeps a digest
/// of the file before, enough to tell whether it is still so, and the text after for
/// settings.ini alone: the ledger is never held twice.
struct file_change {
    std::optional<std::string> before; ///< nothing when there was no file
    std::string after;
    bool changes = false;                     ///< whether the credit writes the file at all
    std::optional<std::string> before_digest; ///< as read back from a log
};

struct credit_intent {
    std::vector<std::string> outcome_ids;
    file_change ledger;
    file_change settings;
    std::vector<old_copy> old_copies; ///< deleted last, once the ledger no longer names them
};

/// Writes `intent` whole as the intent log `name` in `jobs_folder`; false when it is not on the
/// disk.
bool write_intent_log(const std::filesystem::path& jobs_folder, const std::string& name,
                      const credit_intent& intent);
void remove_intent_log(const std::filesystem::path& jobs_folder, const std::string& name);

/// Settles every credit an intent log in the jobs folder of `program_folder` tells of. One whose
/// ledger is still as it was is undone: only the log goes. Otherwise settings.ini, when still as it
/// was, is given what the credit made of it (one somebody changed since is left as it is), the
/// credited outcomes are retired and the old copies deleted, then the log goes. Called with the
/// task files' lock held. The old copies are deleted in the background through `starter`, each only
/// when it is a copy of an item of `task` (is_copy_in); one that is not is journaled and left, and
/// none is deleted when `task` is null (the task files could not be read).
void finish_interrupted_credits(const std::filesystem::path& program_folder,
                                const taskstore::task_table* task,
                                const taskstore::run_journal& journal, jobs::job_starter& starter);

} // namespace telmaris::monitor
