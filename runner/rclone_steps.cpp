/*
 * Builds the argument lists for rclone's steps and makes sense of what rclone prints; nothing here
 * starts a program. The builders share with_operands, so each command line ends the same way.
 * listed_names reads the names out of a listing, and staging_id tells which of them
 * remote_staging_name could have made. When a step fails, rclone_failure sorts its status and
 * error output into a reason.
 */
#include "runner/rclone_steps.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace telmaris::runner {
namespace {

rclone_args with_operands(std::initializer_list<std::string_view> head,
                          std::initializer_list<std::string_view> operands) {
    rclone_args args(head.begin(), head.end());
    // No one is there to type a password: rclone must fail instead of prompting for its
    // configuration's.
    args.emplace_back("--ask-password=false");
    // Ends the flags, so that a path beginning with a dash is still taken as an operand. Flags
    // therefore belong in `head`.
    args.emplace_back("--");
    args.insert(args.end(), operands.begin(), operands.end());
    return args;
}

std::string lower(std::string_view text) {
    std::string result(text);
    // Taken as unsigned char because std::tolower is undefined for the negative values a plain
    // char can have in UTF-8 text.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The words must be given in lower case, since the text searched has been through lower().
bool holds_any(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

// rclone's lines begin with the date and time; what follows them is what a person reads.
std::string last_error_line(std::string_view errors) {
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r')) {
        errors.remove_suffix(1);
    }
    const auto start = errors.rfind('\n');
    std::string_view line = start == std::string_view::npos ? errors : errors.substr(start + 1);
    // A stamp shaped YYYY/MM/DD HH:MM:SS takes 19 characters and a space, so the message starts at
    // 20. The size is tested first to keep the indexes in range; a line without the stamp stays
    // whole.
    if (line.size() > 20 && line[4] == '/' && line[7] == '/' && line[10] == ' ' &&
        line[19] == ' ') {
        line.remove_prefix(20);
    }
    return std::string(line);
}

} // namespace

rclone_args list_args(const jobs::remote_place& place) {
    return with_operands({"lsf"}, {jobs::rclone_target(place)});
}

rclone_args copy_args(std::string_view source, std::string_view target) {
    return with_operands({"copy"}, {source, target});
}

// moveto takes `to` as the full new name, where move would put the contents inside it.
rclone_args move_args(std::string_view from, std::string_view to) {
    return with_operands({"moveto"}, {from, to});
}

// One way: files found only in the target do not make the check fail.
rclone_args check_args(std::string_view source, std::string_view target) {
    return with_operands({"check", "--one-way"}, {source, target});
}

rclone_args purge_args(std::string_view target) {
    return with_operands({"purge"}, {target});
}

std::string remote_staging_name(const jobs::copy_job& job) {
    return std::string(jobs::staging_prefix) + job.id;
}

// The reverse of remote_staging_name. An empty result means the name is not a staging folder's,
// and the bare prefix with no id after it counts as such.
std::string staging_id(std::string_view name) {
    return name.size() > jobs::staging_prefix.size() && name.starts_with(jobs::staging_prefix)
               ? std::string(name.substr(jobs::staging_prefix.size()))
               : std::string();
}

std::vector<std::string> listed_names(std::string_view output) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < output.size()) {
        // A last line without a newline ends at the text's end: find gives npos, min brings it
        // down to the size, and the step past it ends the loop.
        const std::size_t end = std::min(output.find('\n', start), output.size());
        std::string_view name = output.substr(start, end - start);
        if (name.ends_with('\r')) {
            name.remove_suffix(1);
        }
        // lsf marks a folder with a closing slash. The carriage return has to go first, or it
        // would hide the slash: "photos/\r" becomes "photos". Callers cannot tell a folder from a
        // file afterwards.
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

jobs::failure_reason rclone_failure(int status, std::string_view errors, std::string_view remote) {
    using jobs::reason_kind;
    // The whole error output is searched, in lower case, but the reason carries just its last
    // line, in its own case.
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
    // told after an answer was had.
    if (holds_any(text, {"no space left", "quota", "insufficient storage", "disk full", "507 ",
                         "not enough space"})) {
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
    if (holds_any(text, {"dial tcp", "connection refused", "no route to host", "i/o timeout",
                         "network is unreachable", "no such host", "connection reset",
                         "broken pipe", "connection lost", "unexpected eof"})) {
        return reason(reason_kind::remote_unreachable,
                      "the remote " + where + " cannot be reached");
    }
    // No known wording was found, so the exit status is what the sentence can tell; the last error
    // line still goes along in the fields.
    return reason(reason_kind::remote_failed,
                  "rclone exited with status " + std::to_string(status) + " for " + where);
}

} // namespace telmaris::runner
