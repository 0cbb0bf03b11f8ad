/*
 * Carries a failure reason through two written forms and back. The journal form is one line, made
 * by reason_detail and read by reason_of_detail; the other is a set of field lines, made by
 * add_reason_fields and read one at a time by take_reason_field. Both rest on one table that pairs
 * kinds with tokens and is searched in either direction. Text that does not parse as a journal
 * detail is kept whole as the English of an unknown reason, so its words are not lost.
 */
#include "jobs/failure_reason.h"

#include <algorithm>
#include <array>

namespace telmaris::jobs {
namespace {

// A new kind needs a row here and a larger count: with too few rows the array ends in an empty
// pair of kind unknown, which known_reason_kinds would then list. Tokens stand in written
// journals, so a renamed one makes older lines read as unknown. They may hold only what
// is_token_char accepts, or reason_of_detail cuts them short.
constexpr std::array<std::pair<reason_kind, std::string_view>, 51> tokens{{
    {reason_kind::copy_overlaps_source, "copy-overlaps-source"},
    {reason_kind::destination_missing, "destination-missing"},
    {reason_kind::destination_not_folder, "destination-not-folder"},
    {reason_kind::destination_unopenable, "destination-unopenable"},
    {reason_kind::staging_refused, "staging-refused"},
    {reason_kind::staging_unopenable, "staging-unopenable"},
    {reason_kind::path_too_long, "path-too-long"},
    {reason_kind::command_not_started, "command-not-started"},
    {reason_kind::command_failed, "command-failed"},
    {reason_kind::command_hung, "command-hung"},
    {reason_kind::copy_incomplete, "copy-incomplete"},
    {reason_kind::entry_not_copied, "entry-not-copied"},
    {reason_kind::archive_missing, "archive-missing"},
    {reason_kind::archive_not_file, "archive-not-file"},
    {reason_kind::not_flushed, "not-flushed"},
    {reason_kind::note_unwritable, "note-unwritable"},
    {reason_kind::rename_failed, "rename-failed"},
    {reason_kind::name_not_plain, "name-not-plain"},
    {reason_kind::path_not_in_destination, "path-not-in-destination"},
    {reason_kind::runner_missing, "runner-missing"},
    {reason_kind::runner_not_executable, "runner-not-executable"},
    {reason_kind::runner_not_started, "runner-not-started"},
    {reason_kind::runner_stopped, "runner-stopped"},
    {reason_kind::description_unwritable, "description-unwritable"},
    {reason_kind::description_unreadable, "description-unreadable"},
    {reason_kind::source_not_absolute, "source-not-absolute"},
    {reason_kind::destination_not_absolute, "destination-not-absolute"},
    {reason_kind::copy_path_busy, "copy-path-busy"},
    {reason_kind::copy_path_recorded, "copy-path-recorded"},
    {reason_kind::copy_running, "copy-running"},
    {reason_kind::not_recorded, "not-recorded"},
    {reason_kind::restore_target_exists, "restore-target-exists"},
    {reason_kind::target_folder_missing, "target-folder-missing"},
    {reason_kind::source_not_set_aside, "source-not-set-aside"},
    {reason_kind::target_not_replaceable, "target-not-replaceable"},
    {reason_kind::target_appeared, "target-appeared"},
    {reason_kind::nothing_restored, "nothing-restored"},
    {reason_kind::archive_damaged, "archive-damaged"},
    {reason_kind::copy_not_compared, "copy-not-compared"},
    {reason_kind::restore_stopped, "restore-stopped"},
    {reason_kind::remote_not_valid, "remote-not-valid"},
    {reason_kind::rclone_missing, "rclone-missing"},
    {reason_kind::remote_unreachable, "remote-unreachable"},
    {reason_kind::remote_login_refused, "remote-login-refused"},
    {reason_kind::remote_no_room, "remote-no-room"},
    {reason_kind::remote_password_asked, "remote-password-asked"},
    {reason_kind::remote_failed, "remote-failed"},
    {reason_kind::remote_check_failed, "remote-check-failed"},
    {reason_kind::source_missing, "source-missing"},
    {reason_kind::archiver_missing, "archiver-missing"},
    {reason_kind::drive_missing, "drive-missing"},
}};

// Field keys take '_' but no '-', digit or capital; a detail whose key holds one of those reads
// back as unknown.
bool is_key_char(char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
}

bool is_token_char(char c) {
    return (c >= 'a' && c <= 'z') || c == '-';
}

// The run of characters `accepts` takes from the front of `text`, cut off it.
template <typename Accepts> std::string_view take_while(std::string_view& text, Accepts accepts) {
    // With no accepted character in front, the result is empty and `text` is unchanged; callers
    // test for that.
    const auto end = std::find_if_not(text.begin(), text.end(), accepts);
    const std::string_view taken = text.substr(0, static_cast<std::size_t>(end - text.begin()));
    text.remove_prefix(taken.size());
    return taken;
}

// A value between double quotes, a doubled quote standing for one, cut off the front of `text`.
std::optional<std::string> take_quoted(std::string_view& text) {
    // `text` is cut only on success. From `"a""b" x` the value is `a"b` and ` x` is left.
    if (!text.starts_with('"')) {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
            value += '"';
            // Steps over the second quote of the pair, which would otherwise be taken for the
            // closing one.
            ++i;
        } else {
            text.remove_prefix(i + 1);
            return value;
        }
    }
    // The text ran out before a closing quote.
    return std::nullopt;
}

} // namespace

std::vector<reason_kind> known_reason_kinds() {
    std::vector<reason_kind> kinds;
    for (const auto& [kind, token] : tokens) {
        kinds.push_back(kind);
    }
    return kinds;
}

std::string_view reason_token(reason_kind kind) {
    for (const auto& [known, token] : tokens) {
        if (known == kind) {
            return token;
        }
    }
    // Reached for unknown, which has no row in the table.
    return {};
}

reason_kind reason_kind_named(std::string_view token) {
    for (const auto& [kind, known] : tokens) {
        if (known == token) {
            return kind;
        }
    }
    return reason_kind::unknown;
}

std::string failure_reason::field(std::string_view key) const {
    // The first field of that name wins, and a missing field looks the same as an empty one.
    for (const auto& [name, value] : fields) {
        if (name == key) {
            return value;
        }
    }
    return {};
}

failure_reason unknown_reason(std::string english) {
    return {reason_kind::unknown, {}, std::move(english)};
}

// The sentence written is the `english` passed in, not the one inside the reason. A value `a"b`
// under the key folder comes out as ` folder="a""b"`; the leading space is what tells
// reason_of_detail that another field follows.
std::string reason_detail(const failure_reason& reason, std::string_view english) {
    if (reason.kind == reason_kind::unknown) {
        return std::string(english);
    }
    std::string detail(reason_token(reason.kind));
    for (const auto& [key, value] : reason.fields) {
        detail += ' ' + key + "=\"";
        for (const char c : value) {
            if (c == '"') {
                detail += '"';
            }
            detail += c;
        }
        detail += '"';
    }
    return detail + ": " + std::string(english);
}

failure_reason reason_of_detail(std::string_view detail) {
    std::string_view rest = detail;
    failure_reason reason;
    // An older line of plain English such as "the disk is full" gives "the", which names no kind,
    // so the loop is skipped and the whole line becomes the English.
    reason.kind = reason_kind_named(take_while(rest, is_token_char));
    while (reason.kind != reason_kind::unknown && rest.starts_with(' ')) {
        rest.remove_prefix(1);
        const std::string_view key = take_while(rest, is_key_char);
        if (key.empty() || !rest.starts_with('=')) {
            // Starts afresh from the whole detail, dropping fields already read, so that no
            // half-read reason gets out.
            return unknown_reason(std::string(detail));
        }
        rest.remove_prefix(1);
        std::optional<std::string> value = take_quoted(rest);
        if (!value) {
            return unknown_reason(std::string(detail));
        }
        reason.fields.emplace_back(std::string(key), std::move(*value));
    }
    // After the last field only ": " may follow. The English is what comes after this first one,
    // so it may hold colons of its own.
    if (reason.kind == reason_kind::unknown || !rest.starts_with(": ")) {
        return unknown_reason(std::string(detail));
    }
    reason.english = std::string(rest.substr(2));
    return reason;
}

void add_reason_fields(field_writer& out, const failure_reason& reason) {
    if (reason.kind == reason_kind::unknown) {
        return;
    }
    out.add("reason_kind", reason_token(reason.kind));
    for (const auto& [key, value] : reason.fields) {
        // Key and value share one line's value: folder and /b give `reason_field=folder=/b`, which
        // take_reason_field splits again.
        out.add("reason_field", key + '=' + value);
    }
}

// Meant to be called for each line of a file with the same `reason`, which fills up as lines come;
// fields keep the order of their lines. A kind with an unfamiliar token still counts as taken and
// leaves the kind unknown.
taken_field take_reason_field(failure_reason& reason, const field& f) {
    const auto& [key, value] = f;
    if (key == "reason_kind") {
        reason.kind = reason_kind_named(value);
        return taken_field::taken;
    }
    if (key != "reason_field") {
        return taken_field::other;
    }
    // Splits at the first '=', so a value may contain more of them: `folder=/a=b` gives folder and
    // `/a=b`.
    const auto equals = value.find('=');
    if (equals == std::string::npos) {
        return taken_field::broken;
    }
    reason.fields.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    return taken_field::taken;
}

failure_reason drive_missing(const std::string& drive, const std::string& folder) {
    return {reason_kind::drive_missing,
            {{"drive", drive}, {"folder", folder}},
            "the drive " + drive + " of the folder " + folder + " is not there"};
}

} // namespace telmaris::jobs
