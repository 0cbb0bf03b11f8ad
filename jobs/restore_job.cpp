/*
 * Turns restores and checks into description texts and back, starts the runner on them, and
 * settles those whose runner died. A job travels as restore_text into a file named after its id,
 * and its result comes back through a second file with the same stem, so the id ties together the
 * description, result, note and staging names. Both parsers take fields in whatever order they
 * come, and parse_restore ends in one gate that decides whether a job may run. Settling reuses
 * that gate, then works out from the note and the target folder how far the runner got before it
 * clears the leftovers.
 */
#include "jobs/restore_job.h"

#include "jobs/copy_job.h"
#include "jobs/field_lines.h"
#include "jobs/job_files.h"
#include "jobs/job_progress.h"
#include "jobs/job_starter.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"

#include <chrono>
#include <memory>
#include <system_error>

namespace telmaris::jobs {
namespace {

// Each kind is given to both the writer and the reader of its text, so changing one makes the
// files already in a jobs folder unreadable to their parser.
constexpr std::string_view restore_kind = "telmaris restore 1";
constexpr std::string_view result_kind = "telmaris restore result 1";

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// an action is added. These words are stored in files and must stay as they are.
const char* action_name(restore_action action) {
    switch (action) {
    case restore_action::restore_in_place:
        return "restore_in_place";
    case restore_action::check:
        return "check";
    case restore_action::restore_to:
        break;
    }
    return "restore_to";
}

// Looks the word up through action_name, so both directions share one spelling. A new action must
// also join this list, or its own descriptions would be refused when read back.
std::optional<restore_action> action_named(std::string_view name) {
    for (const restore_action action :
         {restore_action::restore_to, restore_action::restore_in_place, restore_action::check}) {
        if (name == action_name(action)) {
            return action;
        }
    }
    return std::nullopt;
}

// Takes plain digits alone: a sign, a blank or an empty text gives nothing. The bound is tested
// before each digit is added, so value cannot overflow: 100000 followed by 9 still gives 1000009,
// while 1000010 is refused at its last digit because value is 100001 by then.
std::optional<int> small_number(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 100000) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return text.empty() ? std::nullopt : std::optional<int>(value);
}

// Where a name's extension starts; a leading dot (".profile") or a trailing one starts none.
std::size_t extension_start(std::string_view name) {
    // Only the last dot counts, so "a.tar.gz" is cut at 5 and its extension is ".gz". With no
    // extension the result is the name's size, which lets callers take substr(cut) as an empty
    // tail without a special case.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 || dot + 1 == name.size() ? name.size() : dot;
}

// The interim staging of job X is the staging of "X-r": no job may take that id.
constexpr std::string_view interim_suffix = "-r";

// A job that names no copy or no place to land is never run.
bool whole(const restore_job& job) {
    if (!is_safe_job_id(job.id) || job.id.ends_with(interim_suffix) || job.copy_path.empty()) {
        return false;
    }
    switch (job.action) {
    // A check lands nowhere, so it needs neither a target folder nor a name, and those fields are
    // not looked at.
    case restore_action::check:
        return true;
    case restore_action::restore_in_place:
        // The aside name is used for a rename in the target folder when the job is settled, so it
        // must be a single step there and carry the mark for this very name.
        if (!is_plain_name(job.aside_name, platform::native_profile()) ||
            !is_aside_of(job.aside_name, job.name)) {
            return false;
        }
        break;
    case restore_action::restore_to:
        break;
    }
    return !job.target_folder.empty() && is_plain_name(job.name, platform::native_profile());
}

// The runner was killed after its final move: the entry its note names stands under the name.
bool restored_here(const std::filesystem::path& jobs_folder, const restore_job& job) {
    const platform::text_file note =
        platform::read_text_file(restore_note_path(jobs_folder, job.id));
    // The note is written before the final move, so its presence alone proves nothing: the entry
    // now under the name must have the identity it records. An empty note is ruled out first, so
    // that it cannot match an empty identity.
    return note.outcome == platform::read_outcome::ok && !note.text.empty() &&
           platform::entry_identity(platform::to_path(job.target_folder) /
                                    platform::to_path(job.name)) == note.text;
}

} // namespace

std::string aside_name_of(std::string_view name, bool folder, std::string_view stamp) {
    // With stamp S, the file "report.txt" is cut at 6 and becomes "report", the infix, S, ".txt".
    // A folder called "photos.old" is not cut, as its dot starts no file type, and gets infix and
    // stamp after the whole name.
    const std::size_t cut = folder ? name.size() : extension_start(name);
    return std::string(name.substr(0, cut)) + std::string(aside_infix) + std::string(stamp) +
           std::string(name.substr(cut));
}

bool is_aside_of(std::string_view aside, std::string_view name) {
    const auto marked = [aside](std::string_view head, std::string_view tail) {
        const std::string start = std::string(head) + std::string(aside_infix);
        // The size must be strictly greater, so at least one character of stamp stands between the
        // infix and the tail, and the two matches cannot overlap.
        return aside.size() > start.size() + tail.size() && aside.starts_with(start) &&
               aside.ends_with(tail);
    };
    const std::size_t cut = extension_start(name);
    // Whether the name was a folder is not known here, so the mark at the end is tried first. The
    // second form is tried only when there is an extension, since without one it would be the same
    // test again.
    return marked(name, {}) || (cut < name.size() && marked(name.substr(0, cut), name.substr(cut)));
}

std::filesystem::path restore_path(const std::filesystem::path& jobs_folder, std::string_view id) {
    return jobs_folder / (std::string(id) + std::string(restore_extension));
}

std::filesystem::path restore_result_path(const std::filesystem::path& jobs_folder,
                                          std::string_view id) {
    return jobs_folder / (std::string(id) + std::string(restore_result_extension));
}

std::filesystem::path restore_note_path(const std::filesystem::path& jobs_folder,
                                        std::string_view id) {
    return jobs_folder / (std::string(id) + std::string(restore_note_extension));
}

namespace {

// Borrows the naming rule of copies by filling in nothing but the id. A restore and a copy with
// the same id therefore share one staging name, which is why settling refuses a restore whose id
// is a copy's.
std::string staging_name_of(std::string id) {
    copy_job copy;
    copy.id = std::move(id);
    return copy.staging_name();
}

} // namespace

std::string restore_staging_name(const restore_job& job) {
    return staging_name_of(job.id);
}

std::string restore_interim_name(const restore_job& job) {
    return staging_name_of(job.id + std::string(interim_suffix));
}

// The keys must match those in parse_restore, which skips a key it does not know without
// complaint. Flags are written as 1 or 0, and the parser takes anything but "1" as false.
std::string restore_text(const restore_job& job) {
    field_writer out(restore_kind);
    out.add("id", job.id);
    out.add("action", action_name(job.action));
    out.add("item", job.item);
    out.add("destination", job.destination);
    out.add("copy_path", job.copy_path);
    out.add("entry", job.entry);
    out.add("folder", job.folder ? 1 : 0);
    out.add("target_folder", job.target_folder);
    out.add("name", job.name);
    out.add("replace", job.replace ? 1 : 0);
    out.add("aside_name", job.aside_name);
    out.add("seven_zip", job.seven_zip);
    out.add("source", job.source);
    out.add("compare_all", job.compare_all ? 1 : 0);
    return out.text();
}

bool names_restore(std::string_view text) {
    return is_of_kind(text, restore_kind);
}

std::optional<restore_job> parse_restore(std::string_view text) {
    const std::optional<std::vector<field>> fields = read_fields(text, restore_kind);
    if (!fields) {
        return std::nullopt;
    }
    restore_job job;
    // A field that is absent keeps the default of restore_job, and of a repeated one the last
    // value stands. Whether the outcome is enough to run is left to whole() after the loop.
    for (const auto& [key, value] : *fields) {
        if (key == "id") {
            job.id = value;
        } else if (key == "action") {
            // An unknown action refuses the whole description: keeping the default would turn it
            // into a restore_to nobody asked for.
            const std::optional<restore_action> action = action_named(value);
            if (!action) {
                return std::nullopt;
            }
            job.action = *action;
        } else if (key == "item" || key == "destination") {
            const std::optional<int> n = small_number(value);
            if (!n) {
                return std::nullopt;
            }
            (key == "item" ? job.item : job.destination) = *n;
        } else if (key == "copy_path") {
            job.copy_path = value;
        } else if (key == "entry") {
            job.entry = value;
        } else if (key == "folder") {
            job.folder = value == "1";
        } else if (key == "target_folder") {
            job.target_folder = value;
        } else if (key == "name") {
            job.name = value;
        } else if (key == "replace") {
            job.replace = value == "1";
        } else if (key == "aside_name") {
            job.aside_name = value;
        } else if (key == "seven_zip") {
            job.seven_zip = value;
        } else if (key == "source") {
            job.source = value;
        } else if (key == "compare_all") {
            job.compare_all = value == "1";
        }
    }
    if (!whole(job)) {
        return std::nullopt;
    }
    return job;
}

std::string restore_result_text(const restore_result& result) {
    field_writer out(result_kind);
    out.add("id", result.id);
    out.add("action", action_name(result.action));
    out.add("succeeded", result.succeeded ? 1 : 0);
    out.add("checked", result.checked ? 1 : 0);
    out.add("copy_path", result.copy_path);
    out.add("restored_path", result.restored_path);
    // Left out when empty; the parser then leaves the field at its empty default, so the result
    // reads back the same.
    if (!result.set_aside_as.empty()) {
        out.add("set_aside_as", result.set_aside_as);
    }
    out.add("reason", result.reason);
    add_reason_fields(out, result.failure);
    out.add("differing", result.differing);
    // The key is repeated, one field for each path, and the parser appends them in the order they
    // were written.
    for (const std::string& path : result.first_differing) {
        out.add("differs", path);
    }
    return out.text();
}

std::optional<restore_result> parse_restore_result(std::string_view text) {
    const std::optional<std::vector<field>> fields = read_fields(text, result_kind);
    if (!fields) {
        return std::nullopt;
    }
    restore_result result;
    for (const field& f : *fields) {
        const auto& [key, value] = f;
        // The reason's own fields are offered to take_reason_field first, and only what it calls
        // other goes on to the keys below. A broken one makes the whole result unreadable.
        if (const taken_field reason = take_reason_field(result.failure, f);
            reason != taken_field::other) {
            if (reason == taken_field::broken) {
                return std::nullopt;
            }
        } else if (key == "id") {
            result.id = value;
        } else if (key == "action") {
            // A word that is not known does not cost the reader the result: unlike a description,
            // it tells what happened and starts nothing.
            result.action = action_named(value).value_or(restore_action::restore_to);
        } else if (key == "succeeded") {
            result.succeeded = value == "1";
        } else if (key == "checked") {
            result.checked = value == "1";
        } else if (key == "copy_path") {
            result.copy_path = value;
        } else if (key == "restored_path") {
            result.restored_path = value;
        } else if (key == "set_aside_as") {
            result.set_aside_as = value;
        } else if (key == "reason") {
            result.reason = value;
        } else if (key == "differing") {
            result.differing = small_number(value).value_or(0);
        } else if (key == "differs") {
            result.first_differing.push_back(value);
        }
    }
    // The id becomes part of a file name in restore_result_path, so a result without a safe one is
    // not handed out.
    if (!is_safe_job_id(result.id)) {
        return std::nullopt;
    }
    // A check that found differing files tells them, not a reason.
    if (!result.succeeded && result.differing == 0) {
        // restore_failure sets both texts from the same words, so taking the English from reason
        // restores that pairing after reading.
        result.failure.english = result.reason;
    }
    return result;
}

bool write_restore_result(const std::filesystem::path& jobs_folder, const restore_result& result) {
    return platform::replace_file_whole(restore_result_path(jobs_folder, result.id),
                                        restore_result_text(result));
}

std::optional<restore_result> read_restore_result(const std::filesystem::path& jobs_folder,
                                                  std::string_view id) {
    const platform::text_file file = platform::read_text_file(restore_result_path(jobs_folder, id));
    // A missing file, one that cannot be read and one that does not parse all give nothing, so a
    // caller cannot tell from this that the job is still running.
    if (file.outcome != platform::read_outcome::ok) {
        return std::nullopt;
    }
    return parse_restore_result(file.text);
}

restore_result restore_failure(const restore_job& job, failure_reason why) {
    restore_result result;
    result.id = job.id;
    result.action = job.action;
    result.copy_path = job.copy_path;
    // Copied before the next line moves why away; the other way round reason could end up empty.
    result.reason = why.english;
    result.failure = std::move(why);
    return result;
}

restore_result restore_success(const restore_job& job, bool set_aside) {
    // Starts from a failure with an empty reason to get the id, action and copy path filled in,
    // then turns it into a success.
    restore_result result = restore_failure(job, {});
    result.succeeded = true;
    result.restored_path =
        platform::with_trailing_separator(job.target_folder, platform::native_profile()) + job.name;
    if (set_aside) {
        result.set_aside_as = job.aside_name;
    }
    return result;
}

std::optional<std::string> start_restore(const std::filesystem::path& jobs_folder,
                                         const std::filesystem::path& runner,
                                         const restore_job& job) {
    // Made ready beforehand because the runner is handed it at its start, to be written should it
    // fail to load, when this program may no longer be there to report it.
    const std::string failure_text =
        restore_result_text(restore_failure(job, {reason_kind::runner_not_started,
                                                  {{"program", platform::path_text(runner)}},
                                                  "the job runner could not be started"}));
    std::optional<failure_reason> why =
        start_job_runner(runner, jobs_folder,
                         {job.id, restore_path(jobs_folder, job.id), restore_text(job),
                          restore_result_path(jobs_folder, job.id), failure_text});
    if (!why) {
        return std::nullopt;
    }
    // The words are taken out before why is moved into the result, since they are also what the
    // caller gets back.
    std::string words = why->english;
    write_restore_result(jobs_folder, restore_failure(job, std::move(*why)));
    return words;
}

std::vector<refused_restore> settle_stopped_restores(const std::filesystem::path& jobs_folder) {
    std::vector<refused_restore> refused;
    // A result nobody read, its window closed while the job ran: a day on, nobody will.
    const auto unread_since =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const std::filesystem::path& file : job_files(jobs_folder, restore_result_extension)) {
        std::error_code error;
        const auto written = std::filesystem::last_write_time(file, error);
        // A result whose write time cannot be read is kept, and so is one whose description still
        // stands, because that job is not finished with until the loop below has settled it.
        if (!error && written < unread_since &&
            !std::filesystem::exists(restore_path(jobs_folder, job_id_of(file)), error)) {
            std::filesystem::remove(file, error);
        }
    }
    for (const std::filesystem::path& file : job_files(jobs_folder, restore_extension)) {
        // Read first: on Windows a taken description can only be deleted.
        const platform::text_file text = platform::read_text_file(file);
        const std::unique_ptr<platform::held_description> taken =
            platform::held_description::take_abandoned(file);
        // Nothing was taken, so a runner may still be at work on this job, and its staging and
        // files must not be touched.
        if (!taken) {
            continue;
        }
        std::optional<restore_job> job =
            text.outcome == platform::read_outcome::ok ? parse_restore(text.text) : std::nullopt;
        std::error_code error;
        if (text.outcome == platform::read_outcome::ok && !job) {
            refused.push_back({file, "not a whole description of a restore or check"});
            continue;
        }
        // Staging names come from the id in the text and the files to clear from the file's name.
        // If "7.restore" held id 9, settling it would delete the staging of job 9.
        if (job && job->id != job_id_of(file)) {
            refused.push_back({file, "its id " + job->id + " is not its file's name"});
            continue;
        }
        if (job && std::filesystem::exists(description_path(jobs_folder, job->id), error)) {
            refused.push_back({file, "its id " + job->id + " is a copy's"});
            continue;
        }
        const std::string id = job_id_of(file);
        std::optional<restore_result> settled;
        // A check puts nothing in a target folder, so it has no staging to clear and nothing to
        // rename back.
        if (job && job->action != restore_action::check) {
            const std::filesystem::path folder = platform::to_path(job->target_folder);
            platform::delete_child(folder, restore_staging_name(*job));
            platform::delete_child(folder, restore_interim_name(*job));
            if (restored_here(jobs_folder, *job)) {
                // symlink_status looks at the entry itself, so a link set aside still counts as
                // present when what it points to is gone.
                const bool aside = !job->aside_name.empty() &&
                                   std::filesystem::exists(std::filesystem::symlink_status(
                                       folder / platform::to_path(job->aside_name), error));
                settled = restore_success(*job, aside);
            } else if (job->action == restore_action::restore_in_place || job->replace) {
                // The final move is not proven, so what was set aside goes back under its name. A
                // restore_to without replace set nothing aside and is passed over.
                platform::rename_child(folder, job->aside_name, job->name);
            }
        }
        // A result the runner managed to write before it died is kept as it is. Otherwise the
        // success worked out above is written or, without one, the stopped failure, so a waiting
        // reader gets an answer.
        if (job && !read_restore_result(jobs_folder, job->id)) {
            write_restore_result(jobs_folder, settled.value_or(restore_failure(
                                                  *job, {reason_kind::restore_stopped,
                                                         {},
                                                         "stopped before the restore was done"})));
        }
        // What the runner's writes leave when it dies in one of them.
        platform::remove_temporaries_of(restore_result_path(jobs_folder, id));
        platform::remove_temporaries_of(renaming_path(jobs_folder, id));
        platform::remove_temporaries_of(restore_note_path(jobs_folder, id));
        std::filesystem::remove(renaming_path(jobs_folder, id), error);
        std::filesystem::remove(restore_note_path(jobs_folder, id), error);
        remove_progress_files(jobs_folder, id);
        // The description goes last: while it stands, a settling that was cut short is taken up
        // again by the next call, and a result already written by then is left as it is.
        std::filesystem::remove(file, error);
    }
    return refused;
}

} // namespace telmaris::jobs
