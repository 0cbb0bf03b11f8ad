#include "monitor/credit_note.h"

#include "jobs/field_lines.h"
#include "jobs/job_files.h"
#include "monitor/copy_names.h"
#include "platform/file_ops.h"
#include "taskstore/task_file_names.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace telmaris::monitor {
namespace {

constexpr std::string_view note_kind = "telmaris credit 1";
constexpr std::string_view note_extension = ".credit";

std::filesystem::path note_path(const std::filesystem::path& jobs_folder, const std::string& name) {
    return jobs_folder / (name + std::string(note_extension));
}

// The text's length and a 64-bit hash of it, eight bytes at a step: a file somebody changed
// since is told apart without the note holding a second copy of a ledger that can be megabytes
// long. Our own hash, so that a note reads the same whatever library wrote it.
std::string digest(std::string_view text) {
    constexpr std::uint64_t prime = 0x100000001b3U;
    std::uint64_t hash = 0xcbf29ce484222325U;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        hash = (hash ^ word) * prime;
        hash ^= hash >> 29;
    }
    for (; at < text.size(); ++at) {
        hash = (hash ^ static_cast<unsigned char>(text[at])) * prime;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::to_string(text.size()) + ":" + hex;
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

std::optional<credit_note> parse_note(std::string_view text) {
    const auto fields = jobs::read_fields(text, note_kind);
    if (!fields) {
        return std::nullopt;
    }
    credit_note note;
    for (const auto& [key, value] : *fields) {
        file_change& change = key.starts_with("ledger.") ? note.ledger : note.settings;
        if (key == "outcome") {
            note.outcome_ids.push_back(value);
        } else if (key == "old_copy.folder") {
            note.old_copies.push_back({value, {}});
        } else if (key == "old_copy.name" && !note.old_copies.empty()) {
            note.old_copies.back().name = value;
        } else if (key.ends_with(".before_digest")) {
            change.before_digest = value;
            change.changes = true;
        } else if (key.ends_with(".before")) {
            // A note written before notes held digests.
            change.before_digest = digest(value);
            change.changes = true;
        } else if (key.ends_with(".missing")) {
            change.changes = true;
        } else if (key.ends_with(".after")) {
            change.after = value;
        }
    }
    return note;
}

bool still_as_before(const std::filesystem::path& file, const file_change& change) {
    const platform::text_file now = platform::read_text_file(file);
    return change.before_digest ? now.outcome == platform::read_outcome::ok &&
                                      digest(now.text) == *change.before_digest
                                : now.outcome == platform::read_outcome::not_found;
}

} // namespace

bool write_credit_note(const std::filesystem::path& jobs_folder, const std::string& name,
                       const credit_note& note) {
    jobs::field_writer out(note_kind);
    for (const std::string& id : note.outcome_ids) {
        out.add("outcome", id);
    }
    add_change(out, "ledger", note.ledger, false);
    add_change(out, "settings", note.settings, true);
    for (const old_copy& copy : note.old_copies) {
        out.add("old_copy.folder", copy.folder);
        out.add("old_copy.name", copy.name);
    }
    return platform::replace_file_whole(note_path(jobs_folder, name), out.text());
}

void remove_credit_note(const std::filesystem::path& jobs_folder, const std::string& name) {
    std::error_code error;
    std::filesystem::remove(note_path(jobs_folder, name), error);
}

void finish_interrupted_credits(const std::filesystem::path& program_folder,
                                const taskstore::task_table* task,
                                const taskstore::run_journal& journal, jobs::job_starter& starter) {
    const std::filesystem::path jobs = jobs::jobs_folder_of(program_folder);
    for (const std::filesystem::path& file : jobs::job_files(jobs, note_extension)) {
        platform::remove_temporaries_of(file);
        const platform::text_file text = platform::read_text_file(file);
        const std::optional<credit_note> note =
            text.outcome == platform::read_outcome::ok ? parse_note(text.text) : std::nullopt;
        std::error_code error;
        const std::filesystem::path settings = program_folder / taskstore::settings_file_name;
        // A ledger still as it was never took the credit in: its outcomes are credited again,
        // as if it had not begun, and settings.ini, written after the ledger, was not touched.
        const bool begun =
            note && !(note->ledger.changes &&
                      still_as_before(program_folder / taskstore::ledger_file_name, note->ledger));
        if (begun) {
            if (note->settings.changes && still_as_before(settings, note->settings)) {
                platform::replace_file_whole(settings, note->settings.after);
            }
            for (const std::string& id : note->outcome_ids) {
                if (!jobs::is_safe_job_id(id)) {
                    continue;
                }
                jobs::retire_outcome(jobs, id);
            }
            for (const old_copy& copy : note->old_copies) {
                // A note is a file anybody who may write jobs/ can plant: what it names is
                // deleted only when it is a copy the task itself could have made.
                if (task == nullptr) {
                    continue;
                }
                if (is_copy_in(*task, copy, platform::native_profile())) {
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
                     "the credit note " + platform::path_text(file) +
                         " names no copy of an item of the task"});
            }
        }
        // A note cut short was never acted on either.
        std::filesystem::remove(file, error);
    }
}

} // namespace telmaris::monitor
