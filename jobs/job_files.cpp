/*
 * Turns jobs, their outcomes and renaming notes into `key=value` text and back, and names, writes,
 * lists and retires the files that hold them. The three texts nest: an outcome holds its job's
 * fields, and a note holds its outcome's fields and one more, so the field functions call each
 * other in the same order. Each parser runs in three steps: read_fields checks the first line and
 * the shape, a take function stores each field or refuses the text, and a last check looks at the
 * finished object. A text that fails at one step gives nothing, not a half-filled object.
 */
#include "jobs/job_files.h"

#include "jobs/field_lines.h"
#include "platform/file_ops.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <system_error>
#include <utility>

namespace telmaris::jobs {
namespace {

// These are the first lines of the three texts. The parsers compare them, so an outcome handed to
// parse_description is refused before one of its fields is looked at.
constexpr std::string_view description_kind = "telmaris job 1";
constexpr std::string_view outcome_kind = "telmaris outcome 1";
constexpr std::string_view renaming_kind = "telmaris renaming 1";

const char* origin_name(job_origin origin) {
    return origin == job_origin::run_now ? "run_now" : "monitor";
}

const char* kind_name(copy_kind kind) {
    switch (kind) {
    case copy_kind::file:
        return "file";
    case copy_kind::archive:
        return "archive";
    case copy_kind::restore:
        return "restore";
    case copy_kind::folder:
        break;
    }
    return "folder";
}

// An outcome tells how a job ended, so it has no word for running: that state is written as failed
// and also reads back as failed.
const char* state_name(job_state state) {
    switch (state) {
    case job_state::succeeded:
        return "succeeded";
    case job_state::not_started:
        return "not_started";
    case job_state::stopped:
        return "stopped";
    case job_state::running:
    case job_state::failed:
        break;
    }
    return "failed";
}

// Ids name files and folders: only digits, letters and '-' are taken.
bool safe_id(std::string_view id) {
    // The empty test is needed because all_of is true for an empty range. With '.', '/' and '\'
    // left out, an id such as `a-1` can neither leave the jobs folder nor carry an extension of
    // its own.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-';
    });
}

// The whole text has to be one decimal number. from_chars stops at the first character that does
// not fit, so `12x` gives 12 but an end before the text's end, and is refused; an empty text and
// one too large for long long come back as errors.
std::optional<long long> number_of(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

void add_job_fields(field_writer& out, const copy_job& job) {
    out.add("id", job.id);
    out.add("origin", origin_name(job.origin));
    out.add("item", job.item);
    out.add("destination", job.destination);
    out.add("source", job.source);
    out.add("destination_folder", job.destination_folder);
    out.add("copy_path", job.copy_path);
    out.add("final_name", job.final_name);
    out.add("kind", kind_name(job.kind));
    // From here on, fields are written only when they hold something; the reader leaves the member
    // at its default when the line is missing.
    if (!job.link_from.empty()) {
        out.add("link_from", job.link_from);
    }
    if (job.unreachable_told) {
        out.add("unreachable_told", 1);
    }
    for (const std::string& rule : job.leave_out) {
        out.add("leave_out", rule);
    }
    if (job.skip_caches) {
        out.add("skip_caches", 1);
    }
    // The order of these lines carries meaning: an `arg` belongs to the last `command` before it.
    // The lines command, arg, arg, command, arg read back as two commands with two arguments and
    // one.
    for (const command& c : job.commands) {
        out.add("command", c.style == window_style::hidden ? "hidden" : "minimized_focus");
        for (const std::string& arg : c.args) {
            out.add("arg", arg);
        }
    }
}

// Takes the job's own fields; false when one holds what no writer writes.
bool take_job_field(copy_job& job, const field& f) {
    const auto& [key, value] = f;
    if (key == "id") {
        job.id = value;
    } else if (key == "origin") {
        job.origin = value == "run_now" ? job_origin::run_now : job_origin::monitor;
    } else if (key == "item" || key == "destination") {
        // The range is checked on the long long, before the cast, so the value fits an int. 0 and
        // 1000 are taken, -1 and 1001 refuse the whole text.
        const std::optional<long long> n = number_of(value);
        if (!n || *n < 0 || *n > 1000) {
            return false;
        }
        (key == "item" ? job.item : job.destination) = static_cast<int>(*n);
    } else if (key == "source") {
        job.source = value;
    } else if (key == "destination_folder") {
        job.destination_folder = value;
    } else if (key == "copy_path") {
        job.copy_path = value;
    } else if (key == "final_name") {
        job.final_name = value;
    } else if (key == "kind") {
        job.kind = value == "file"      ? copy_kind::file
                   : value == "archive" ? copy_kind::archive
                                        : copy_kind::folder;
    } else if (key == "link_from") {
        job.link_from = value;
    } else if (key == "unreachable_told") {
        // The writer puts down 1 or leaves the line out, so no other value is accepted, not even
        // 0.
        if (value != "1") {
            return false;
        }
        job.unreachable_told = true;
    } else if (key == "leave_out") {
        job.leave_out.push_back(value);
    } else if (key == "skip_caches") {
        if (value != "1") {
            return false;
        }
        job.skip_caches = true;
    } else if (key == "command") {
        // Opens a command without arguments; the `arg` lines that follow fill it.
        job.commands.push_back(
            {{}, value == "hidden" ? window_style::hidden : window_style::minimized_focus});
    } else if (key == "arg") {
        // An argument ahead of the first command has nothing to belong to, and back() on an empty
        // vector is undefined.
        if (job.commands.empty()) {
            return false;
        }
        job.commands.back().args.push_back(value);
    }
    // A key that matched nothing above ends here too: unknown fields are passed over, they do not
    // refuse the text. When a single-valued key comes twice the later line wins, while
    // `leave_out`, `command` and `arg` add up.
    return true;
}

// These are the two things a description cannot do without. Other fields may be missing and then
// keep the defaults of copy_job.
bool whole_job(const copy_job& job) {
    return safe_id(job.id) && !job.destination_folder.empty();
}

// A copy that was made lies at destination 1 or 2 of its item: a success naming any other
// number is no job's, and would be credited to no destination.
bool credits_a_destination(const job_outcome& outcome) {
    // Only a success is held to this: a failed outcome naming destination 7 passes, a succeeded
    // one naming 0 does not.
    return outcome.state != job_state::succeeded || outcome.job.destination == 1 ||
           outcome.job.destination == 2;
}

void add_outcome_fields(field_writer& out, const job_outcome& outcome) {
    add_job_fields(out, outcome.job);
    out.add("state", state_name(outcome.state));
    // The job's fields and the outcome's stand in one list of keys, and `command` already belongs
    // to the job's commands. A new key here must not be one that the job or the reason uses.
    out.add("failed_command", outcome.command);
    out.add("exit_status", outcome.exit_status);
    out.add("error_line", outcome.error_line);
    out.add("reason", outcome.reason.english);
    add_reason_fields(out, outcome.reason);
    out.add("started", outcome.started);
    out.add("ended", outcome.ended);
    for (const std::string& file : outcome.unreadable_files) {
        out.add("unreadable", file);
    }
    // The three counts are written together or not at all; their absence tells the reader that the
    // copy was not linked.
    if (outcome.linked) {
        out.add("linked_files", outcome.linked->linked_files);
        out.add("copied_files", outcome.linked->copied_files);
        out.add("new_bytes", outcome.linked->new_bytes);
    }
    if (outcome.left_out_files) {
        out.add("left_out_files", *outcome.left_out_files);
    }
}

bool take_outcome_field(job_outcome& outcome, const field& f) {
    const auto& [key, value] = f;
    // The reason gets the first look at each field. `other` means the key is not one of its own
    // and the search goes on below; of the remaining answers, anything but `taken` refuses the
    // text.
    if (const taken_field reason = take_reason_field(outcome.reason, f);
        reason != taken_field::other) {
        return reason == taken_field::taken;
    }
    if (key == "state") {
        outcome.state = value == "succeeded"     ? job_state::succeeded
                        : value == "not_started" ? job_state::not_started
                        : value == "stopped"     ? job_state::stopped
                                                 : job_state::failed;
    } else if (key == "failed_command") {
        outcome.command = value;
    } else if (key == "error_line") {
        outcome.error_line = value;
    } else if (key == "reason") {
        outcome.reason.english = value;
    } else if (key == "unreadable") {
        outcome.unreadable_files.push_back(value);
    } else if (key == "linked_files" || key == "copied_files" || key == "new_bytes") {
        const std::optional<long long> n = number_of(value);
        if (!n || *n < 0) {
            return false;
        }
        // The first of the three keys to come creates the counts, later ones fill the same object.
        // From linked_files=5 and new_bytes=900 alone come 5 linked files, 0 copied files and 900
        // bytes.
        link_counts& counts = outcome.linked ? *outcome.linked : outcome.linked.emplace();
        (key == "linked_files"   ? counts.linked_files
         : key == "copied_files" ? counts.copied_files
                                 : counts.new_bytes) = *n;
    } else if (key == "left_out_files") {
        const std::optional<long long> n = number_of(value);
        if (!n || *n < 0) {
            return false;
        }
        outcome.left_out_files = *n;
    } else if (key == "exit_status" || key == "started" || key == "ended") {
        // Unlike the counts above, these may be negative, so only a text that is no number is
        // refused.
        const std::optional<long long> n = number_of(value);
        if (!n) {
            return false;
        }
        if (key == "exit_status") {
            outcome.exit_status = static_cast<int>(*n);
        } else {
            (key == "started" ? outcome.started : outcome.ended) = *n;
        }
    } else {
        // What is not the outcome's goes on to its job, which passes over keys it does not know
        // either.
        return take_job_field(outcome.job, f);
    }
    return true;
}

} // namespace

std::filesystem::path jobs_folder_of(const std::filesystem::path& program_folder) {
    return program_folder / "jobs";
}

// The id is joined to the extension as it stands, `a-1` giving `a-1.job`, and is not checked here
// or in the three functions below. An id read from elsewhere has to pass is_safe_job_id first.
std::filesystem::path description_path(const std::filesystem::path& jobs_folder,
                                       std::string_view id) {
    return jobs_folder / (std::string(id) + std::string(description_extension));
}

std::filesystem::path outcome_path(const std::filesystem::path& jobs_folder, std::string_view id) {
    return jobs_folder / (std::string(id) + std::string(outcome_extension));
}

std::filesystem::path renaming_path(const std::filesystem::path& jobs_folder, std::string_view id) {
    return jobs_folder / (std::string(id) + std::string(renaming_extension));
}

std::filesystem::path credited_path(const std::filesystem::path& jobs_folder, std::string_view id) {
    return jobs_folder / (std::string(id) + std::string(credited_extension));
}

std::string description_text(const copy_job& job) {
    field_writer out(description_kind);
    add_job_fields(out, job);
    return out.text();
}

std::optional<copy_job> parse_description(std::string_view text) {
    const std::optional<std::vector<field>> fields = read_fields(text, description_kind);
    if (!fields) {
        return std::nullopt;
    }
    copy_job job;
    for (const field& f : *fields) {
        if (!take_job_field(job, f)) {
            return std::nullopt;
        }
    }
    if (!whole_job(job)) {
        return std::nullopt;
    }
    return job;
}

std::unique_ptr<platform::held_description>
hold_description(const std::filesystem::path& jobs_folder, const copy_job& job) {
    return platform::held_description::create(description_path(jobs_folder, job.id),
                                              description_text(job));
}

std::string outcome_text(const job_outcome& outcome) {
    field_writer out(outcome_kind);
    add_outcome_fields(out, outcome);
    return out.text();
}

std::optional<job_outcome> parse_outcome(std::string_view text) {
    const std::optional<std::vector<field>> fields = read_fields(text, outcome_kind);
    if (!fields) {
        return std::nullopt;
    }
    // The state starts out as failed, so a text without a `state` line can never read as a
    // success.
    job_outcome outcome;
    for (const field& f : *fields) {
        if (!take_outcome_field(outcome, f)) {
            return std::nullopt;
        }
    }
    // A destination folder is not asked for here, as whole_job does for a description.
    if (!safe_id(outcome.job.id) || !credits_a_destination(outcome)) {
        return std::nullopt;
    }
    return outcome;
}

bool write_outcome(const std::filesystem::path& jobs_folder, const job_outcome& outcome) {
    return platform::replace_file_whole(outcome_path(jobs_folder, outcome.job.id),
                                        outcome_text(outcome));
}

std::string renaming_note_text(const renaming_note& note) {
    field_writer out(renaming_kind);
    add_outcome_fields(out, note.outcome);
    out.add("staged_entry", note.staged_entry);
    return out.text();
}

std::optional<renaming_note> parse_renaming_note(std::string_view text) {
    const std::optional<std::vector<field>> fields = read_fields(text, renaming_kind);
    if (!fields) {
        return std::nullopt;
    }
    renaming_note note;
    for (const field& f : *fields) {
        // This key has to be caught before the outcome sees it: take_outcome_field would pass it
        // over as unknown, the entry would stay empty and each note would be refused below.
        if (f.first == "staged_entry") {
            note.staged_entry = f.second;
        } else if (!take_outcome_field(note.outcome, f)) {
            return std::nullopt;
        }
    }
    // With the state already known to be succeeded, the destination test comes down to 1 or 2. A
    // note without its staged entry could not be matched to a copy, so it counts as no note.
    if (!safe_id(note.outcome.job.id) || note.outcome.state != job_state::succeeded ||
        !credits_a_destination(note.outcome) || note.staged_entry.empty()) {
        return std::nullopt;
    }
    return note;
}

bool write_renaming_note(const std::filesystem::path& jobs_folder, const renaming_note& note) {
    return platform::replace_file_whole(renaming_path(jobs_folder, note.outcome.job.id),
                                        renaming_note_text(note));
}

void retire_outcome(const std::filesystem::path& jobs_folder, std::string_view id) {
    const std::filesystem::path credited = credited_path(jobs_folder, id);
    std::error_code error;
    // An outcome that is not there only makes the rename fail, and that error is let go. The steps
    // below still run, so a second call, made once the description is gone, removes a `.credited`
    // file the first one had to keep.
    std::filesystem::rename(outcome_path(jobs_folder, id), credited, error);
    // With its description gone no runner can be settled against it any more.
    if (!std::filesystem::exists(description_path(jobs_folder, id), error)) {
        std::filesystem::remove(credited, error);
    }
}

job_outcome not_started(const copy_job& job, failure_reason reason) {
    job_outcome outcome;
    outcome.job = job;
    outcome.state = job_state::not_started;
    outcome.reason = std::move(reason);
    // One reading of the clock serves as start and end, since nothing ran in between.
    outcome.started = static_cast<std::int64_t>(std::time(nullptr));
    outcome.ended = outcome.started;
    return outcome;
}

bool told_before(const job_outcome& outcome) {
    // All three must hold: a repeated try that fails for another reason, or that did not start, is
    // not covered and still has to be told.
    return outcome.job.unreachable_told && outcome.state == job_state::failed &&
           outcome.reason.kind == reason_kind::remote_unreachable;
}

std::vector<std::filesystem::path> job_files(const std::filesystem::path& jobs_folder,
                                             std::string_view extension) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // A folder that is missing or cannot be opened sets the error and gives the end iterator, so
    // the list comes back empty.
    for (const auto& entry : std::filesystem::directory_iterator(jobs_folder, error)) {
        const std::filesystem::path& path = entry.path();
        // The id test drops files that merely share the extension: `a-1.tmp.job` has the stem
        // `a-1.tmp`, and '.' is not allowed in an id.
        if (path.extension() == extension && safe_id(job_id_of(path))) {
            files.push_back(path);
        }
    }
    // The iterator promises no order. Paths compare as text, so `10` comes before `9`; names give
    // the order of the starts only if ids are made so that later ones sort later.
    std::sort(files.begin(), files.end());
    return files;
}

bool is_safe_job_id(std::string_view id) {
    return safe_id(id);
}

// stem() cuts off only the last extension. As a valid id holds no '.', this gives back exactly the
// id that the path functions above were given.
std::string job_id_of(const std::filesystem::path& file) {
    return platform::path_text(file.stem());
}

} // namespace telmaris::jobs
