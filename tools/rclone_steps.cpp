#include "tools/rclone_steps.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace telmaris::tools {
namespace {

rclone_args with_operands(std::initializer_list<std::string_view> head,
                          std::initializer_list<std::string_view> operands) {
    rclone_args args(head.begin(), head.end());
    args.emplace_back("--ask-password=false");
    args.emplace_back("--");
    args.insert(args.end(), operands.begin(), operands.end());
    return args;
}

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool holds_any(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

// Whether `lowered` holds what rclone says when the remote's machine or service does not answer:
// read in its failure and, line by line, while it runs.
bool says_unreachable(const std::string& lowered) {
    return holds_any(lowered,
                     {"dial tcp", "connection refused", "no route to host", "i/o timeout",
                      "network is unreachable", "no such host", "connection reset", "broken pipe",
                      "connection lost", "unexpected eof", "closed ssh connection"});
}

// rclone's lines begin with the date and time; what follows them is what a person reads.
std::string_view without_time(std::string_view line) {
    if (line.size() > 20 && line[4] == '/' && line[7] == '/' && line[10] == ' ' &&
        line[19] == ' ') {
        line.remove_prefix(20);
    }
    return line;
}

// The last line that is not a transfer count.
std::string last_error_line(std::string_view errors) {
    for (;;) {
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r')) {
            errors.remove_suffix(1);
        }
        const auto start = errors.rfind('\n');
        const std::string_view line =
            start == std::string_view::npos ? errors : errors.substr(start + 1);
        if (start == std::string_view::npos || !transfer_progress(line)) {
            return std::string(without_time(line));
        }
        errors.remove_suffix(line.size());
    }
}

std::string id_after(std::string_view prefix, std::string_view name) {
    return name.size() > prefix.size() && name.starts_with(prefix)
               ? std::string(name.substr(prefix.size()))
               : std::string();
}

// `args` taking only the files listed in `files_from`, read as they stand, when it is given.
rclone_args listed_only(rclone_args args, std::string_view files_from) {
    if (!files_from.empty()) {
        args.insert(args.begin() + 1, {"--files-from-raw", std::string(files_from)});
    }
    return args;
}

} // namespace

rclone_args list_args(const jobs::remote_place& place) {
    return list_args(jobs::rclone_target(place));
}

rclone_args list_args(std::string_view target) {
    return with_operands({"lsf"}, {target});
}

rclone_args copy_args(std::string_view source, std::string_view target,
                      std::string_view files_from) {
    // The target is a fresh staging folder: nothing there to compare against first. A folder
    // left empty in the source is part of the copy, as it is of a local one.
    return with_transfer_counts(listed_only(
        with_operands({"copy", "--no-check-dest", "--create-empty-src-dirs"}, {source, target}),
        files_from));
}

rclone_args move_args(std::string_view from, std::string_view to) {
    return with_operands({"moveto"}, {from, to});
}

rclone_args check_args(std::string_view source, std::string_view target,
                       std::string_view files_from) {
    // The copy has already compared each file's hash as it landed (rclone does where both sides
    // have one); the check makes sure the tree is whole, without reading every file again. Two
    // checkers: listing is all it does, and each connection more costs an SFTP login.
    return listed_only(
        with_operands({"check", "--one-way", "--size-only", "--checkers", "2"}, {source, target}),
        files_from);
}

rclone_args purge_args(std::string_view target) {
    return with_operands({"purge"}, {target});
}

rclone_args purge_once_args(std::string_view target) {
    return with_operands({"purge", "--retries", "1", "--low-level-retries", "1"}, {target});
}

std::string remote_staging_name(const jobs::copy_job& job) {
    return std::string(jobs::staging_prefix) + job.id;
}

std::string staging_id(std::string_view name) {
    return id_after(jobs::staging_prefix, name);
}

std::string replaced_id(std::string_view name) {
    return id_after(jobs::replaced_prefix, name);
}

std::vector<std::string> listed_names(std::string_view output) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        std::string_view name = output.substr(start, end - start);
        if (name.ends_with('\r')) {
            name.remove_suffix(1);
        }
        if (name.ends_with('/')) {
            name.remove_suffix(1);
        }
        if (!name.empty()) {
            names.emplace_back(name);
        }
        start = end + 1;
    }
    return names;
}

bool tells_unreachable(std::string_view line) {
    return says_unreachable(lower(line));
}

std::optional<std::string> transfer_progress(std::string_view line) {
    while (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    line = without_time(line);
    constexpr std::string_view notice = "NOTICE:";
    const auto comma = line.find(',');
    if (!line.starts_with(notice) || comma == std::string_view::npos || line.find(" / ") > comma ||
        line.find(", ETA ") == std::string_view::npos) {
        return std::nullopt;
    }
    // Only what is done: the total moves as rclone finds more files or gives one up.
    std::string_view bytes = line.substr(notice.size(), line.find(" / ") - notice.size());
    bytes.remove_prefix(std::min(bytes.find_first_not_of(' '), bytes.size()));
    std::string progress(bytes);
    if (const auto files = line.find("(xfr#"); files != std::string_view::npos) {
        const std::string_view count = line.substr(files);
        progress += ' ';
        progress += count.substr(0, count.find('/'));
    }
    return progress;
}

jobs::failure_reason rclone_failure(int status, std::string_view errors, std::string_view remote) {
    using jobs::reason_kind;
    const std::string text = lower(errors);
    const std::string line = last_error_line(errors);
    const std::string where(remote);
    const auto reason = [&](reason_kind kind, std::string english) {
        return jobs::failure_reason{
            kind,
            {{"remote", where}, {"status", std::to_string(status)}, {"line", line}},
            std::move(english)};
    };
    // Looked for in this order: a full disk also ends the connection, and a refused login is
    // told after an answer was had. An SFTP server made by rclone answers a write its disk
    // refused as a closed pipe, most times without the disk's own words.
    if (holds_any(text, {"no space left", "quota", "insufficient storage", "disk full", "507 ",
                         "not enough space", "read/write on closed pipe\" (ssh_fx_failure)"})) {
        return reason(reason_kind::remote_no_room, "the remote " + where + " has no room left");
    }
    if (holds_any(text, {"password:", "ask for password", "failed to read line",
                         "failed to read password", "unable to decrypt configuration"})) {
        return reason(reason_kind::remote_password_asked,
                      "rclone asked for a password for " + where + " that no one can type");
    }
    if (holds_any(text, {"unable to authenticate", "authentication failed", "401 unauthorized",
                         "permission denied (publickey", "login denied", "invalid credentials"})) {
        return reason(reason_kind::remote_login_refused,
                      "the remote " + where + " refused the login");
    }
    if (says_unreachable(text)) {
        return reason(reason_kind::remote_unreachable,
                      "the remote " + where + " cannot be reached");
    }
    return reason(reason_kind::remote_failed,
                  "rclone exited with status " + std::to_string(status) + " for " + where);
}

jobs::failure_reason rclone_given_up(int status, std::string_view errors, std::string_view remote) {
    jobs::failure_reason reason = rclone_failure(status, errors, remote);
    // A full disk ends the connection too: told as what the user can mend.
    if (reason.kind == jobs::reason_kind::remote_no_room) {
        return reason;
    }
    reason.kind = jobs::reason_kind::remote_unreachable;
    reason.english = "the remote " + std::string(remote) + " stopped answering for a minute";
    return reason;
}

rclone_args with_transfer_counts(rclone_args args) {
    // Every ten seconds: the watch gives a step up a minute on, so it sees several.
    constexpr std::string_view counts[] = {"--stats", "10s", "--stats-one-line",
                                           "--stats-log-level", "NOTICE"};
    args.insert(args.begin() + (args.empty() ? 0 : 1), std::begin(counts), std::end(counts));
    return args;
}

rclone_args rclone_command(std::initializer_list<std::string_view> head,
                           std::initializer_list<std::string_view> operands) {
    return with_operands(head, operands);
}

} // namespace telmaris::tools
