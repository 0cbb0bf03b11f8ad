#include "monitor/intent_log.h"

#include "jobs/field_lines.h"
#include "jobs/job_files.h"
#include "jobs/running_jobs.h"
#include "monitor/copy_names.h"
#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_file_names.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace telmaris::monitor {
namespace {

// The format a killed Monitor may have left: read by every later version.
constexpr std::string_view log_kind = "telmaris credit 1";
constexpr std::string_view log_extension = ".credit";

std::filesystem::path log_path(const std::filesystem::path& jobs_folder, const std::string& name) {
    return jobs_folder / (name + std::string(log_extension));
}

// FNV-1a over the text's bytes, tagged with its name: a file somebody changed since is told apart
// without the log holding a second copy of the ledger.
std::string digest(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325U;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3U;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "fnv1a64:" + std::to_string(text.size()) + ":" + hex;
}

// How the file was before, and, when `with_after`, what the credit makes of it.
void add_change(jobs::field_writer& out, const std::string& file, const file_change& change,
                bool with_after) {
    if (!change.changes) {
        return;
    }
    if (change.before) {
        out.add(file + ".before_digest", digest(*change.before));
    } else {
        out.add(file + ".missing", "1");
    }
    if (with_after) {
        out.add(file + ".after", change.after);
    }
}

std::optional<credit_intent> parse_log(std::string_view text) {
    const auto fields = jobs::read_fields(text, log_kind);
    if (!fields) {
        return std::nullopt;
    }
    credit_intent intent;
    for (const auto& [key, value] : *fields) {
        file_change& change = key.starts_with("ledger.") ? intent.ledger : intent.settings;
        if (key == "outcome") {
            intent.outcome_ids.push_back(value);
        } else if (key == "old_copy.folder") {
            intent.old_copies.push_back({value, {}});
        } else if (key == "old_copy.name" && !intent.old_copies.empty()) {
            intent.old_copies.back().name = value;
        } else if (key.ends_with(".before_digest")) {
            change.before_digest = value;
            change.changes = true;
        } else if (key.ends_with(".missing")) {
            change.changes = true;
        } else if (key.ends_with(".after")) {
            change.after = value;
        }
    }
    return intent;
}

// An earlier release's digest, untagged, never matches: its credit is settled as written, which
// deletes only the copies it had rotated out and never credits an outcome twice.
bool still_as_before(const std::filesystem::path& file, const file_change& change) {
    const platform::text_file now = platform::read_text_file(file);
    return change.before_digest ? now.outcome == platform::read_outcome::ok &&
                                      digest(now.text) == *change.before_digest
                                : now.outcome == platform::read_outcome::not_found;
}

} // namespace

bool write_intent_log(const std::filesystem::path& jobs_folder, const std::string& name,
                      const credit_intent& intent) {
    jobs::field_writer out(log_kind);
    for (const std::string& id : intent.outcome_ids) {
        out.add("outcome", id);
    }
    add_change(out, "ledger", intent.ledger, false);
    add_change(out, "settings", intent.settings, true);
    for (const old_copy& copy : intent.old_copies) {
        out.add("old_copy.folder", copy.folder);
        out.add("old_copy.name", copy.name);
    }
    return platform::replace_file_whole(log_path(jobs_folder, name), out.text());
}

void remove_intent_log(const std::filesystem::path& jobs_folder, const std::string& name) {
    std::error_code error;
    std::filesystem::remove(log_path(jobs_folder, name), error);
}

void finish_interrupted_credits(const std::filesystem::path& program_folder,
                                const taskstore::task_table* task,
                                const taskstore::run_journal& journal, jobs::job_starter& starter) {
    const std::filesystem::path jobs = jobs::jobs_folder_of(program_folder);
    const std::vector<std::filesystem::path> logs = jobs::job_files(jobs, log_extension);
    if (logs.empty()) {
        return;
    }
    std::vector<std::string> in_use;
    for (const jobs::copy_job& running : jobs::running_jobs(jobs)) {
        in_use.push_back(running.copy_path);
    }
    for (const std::filesystem::path& file : logs) {
        platform::remove_temporaries_of(file);
        const platform::text_file text = platform::read_text_file(file);
        const std::optional<credit_intent> intent =
            text.outcome == platform::read_outcome::ok ? parse_log(text.text) : std::nullopt;
        std::error_code error;
        const std::filesystem::path settings = program_folder / taskstore::settings_file_name;
        // A ledger still as it was never took the credit: its outcomes are credited again,
        // as if it had not begun, and settings.ini, written after the ledger, was not touched.
        const bool begun = intent && !(intent->ledger.changes &&
                                       still_as_before(program_folder / taskstore::ledger_file_name,
                                                       intent->ledger));
        if (begun) {
            const std::optional<taskstore::copy_ledger> ledger =
                taskstore::read_ledger(program_folder);
            if (intent->settings.changes && still_as_before(settings, intent->settings)) {
                platform::replace_file_whole(settings, intent->settings.after);
            }
            for (const std::string& id : intent->outcome_ids) {
                if (!jobs::is_safe_job_id(id)) {
                    continue;
                }
                jobs::retire_outcome(jobs, id);
            }
            for (const old_copy& copy : intent->old_copies) {
                // A log is a file anybody who may write jobs/ can plant: what it names is
                // deleted only when it is a copy the task could have made and the ledger, as the
                // credit left it, no longer records.
                if (task == nullptr) {
                    continue;
                }
                const std::optional<std::string> kept =
                    ledger ? kept_from_deletion(*task, copy, *ledger, in_use,
                                                platform::native_profile())
                           : "the ledger cannot be read";
                if (!kept) {
                    delete_copy(copy, starter);
                    continue;
                }
                journal.write(
                    {taskstore::journal_event::job_file_refused,
                     0,
                     0,
                     {},
                     platform::with_trailing_separator(copy.folder, platform::native_profile()) +
                         copy.name,
                     "the credit's intent log " + platform::path_text(file) + ": " + *kept});
            }
        }
        // A log cut short was never acted on either.
        std::filesystem::remove(file, error);
    }
}

} // namespace telmaris::monitor
