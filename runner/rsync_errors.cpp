/*
 * Turns rsync's error output into the source files it could not read, or into nothing when the
 * output tells of some other trouble. Each line is either a known closing line or is matched
 * against fixed message forms, its quoted name is decoded, and the name must lie below the source
 * folder. The matching is strict because a line that fits no form must not pass for a mere unread
 * file.
 */
#include "runner/rsync_errors.h"

#include <array>
#include <string>

namespace telmaris::runner {
namespace {

struct message_form {
    std::string_view before; ///< the words before the quoted name, after "rsync: [role] "
    std::string_view after;  ///< the words after it, up to the system's reason
    unread_kind kind;        ///< when the system's reason does not say it was gone
};

// The text in `before` ends with the opening quote and `after` begins with the closing one, so
// what lies between them is the bare name.
constexpr std::array<message_form, 3> source_read_forms{{
    {"send_files failed to open \"", "\": ", unread_kind::unopenable},
    {"link_stat \"", "\" failed: ", unread_kind::unopenable},
    {"read errors mapping \"", "\": ", unread_kind::read_failed},
}};

constexpr std::string_view vanished_form = "file has vanished: \"";
constexpr std::string_view gone_reason = "No such file or directory";

// rsync's closing words after the files it names: exit codes 23 and 24.
constexpr std::array<std::string_view, 2> closing_lines{{
    "rsync error: some files/attrs were not transferred ",
    "rsync warning: some files vanished before they could be transferred ",
}};

// \#ooo back to its byte; every other character as it stands.
std::optional<std::string> unescaped(std::string_view name) {
    std::string text;
    while (!name.empty()) {
        // Three octal digits must follow the mark: \#012 becomes 0*64 + 1*8 + 2 = 10, a newline
        // byte. A digit outside 0 to 7 refuses the whole name, while a mark too near the end is
        // kept as plain text.
        if (name.starts_with("\\#") && name.size() >= 5) {
            int value = 0;
            for (const char c : name.substr(2, 3)) {
                if (c < '0' || c > '7') {
                    return std::nullopt;
                }
                value = value * 8 + (c - '0');
            }
            text += static_cast<char>(value);
            name.remove_prefix(5);
        } else {
            text += name.front();
            name.remove_prefix(1);
        }
    }
    return text;
}

// "rsync: " and, from rsync 3.2 on, the role of the process that tells it: "[sender] ".
std::optional<std::string_view> message_of(std::string_view line) {
    constexpr std::string_view program = "rsync: ";
    if (!line.starts_with(program)) {
        return std::nullopt;
    }
    line.remove_prefix(program.size());
    // Without a role the message starts right here, so both shapes of line reach the same forms.
    if (line.starts_with('[')) {
        const std::size_t end = line.find("] ");
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        line.remove_prefix(end + 2);
    }
    return line;
}

std::optional<unread_file> file_named(std::string_view quoted, unread_kind kind,
                                      std::string_view source_folder) {
    std::optional<std::string> name = unescaped(quoted);
    // Compared after decoding, as the source folder is given in plain bytes. With "/a/" as the
    // source, "/a/b" passes, while "/a/" itself and "/ab" do not.
    if (!name || !name->starts_with(source_folder) || name->size() == source_folder.size()) {
        return std::nullopt;
    }
    return unread_file{std::move(*name), kind};
}

std::optional<unread_file> file_of(std::string_view line, std::string_view source_folder) {
    // This message comes without the "rsync: " start, so it is tried before message_of, which
    // would refuse it.
    if (line.starts_with(vanished_form) && line.ends_with('"')) {
        return file_named(line.substr(vanished_form.size(), line.size() - vanished_form.size() - 1),
                          unread_kind::vanished, source_folder);
    }
    const std::optional<std::string_view> message = message_of(line);
    if (!message) {
        return std::nullopt;
    }
    for (const message_form& form : source_read_forms) {
        if (!message->starts_with(form.before)) {
            continue;
        }
        const std::string_view rest = message->substr(form.before.size());
        // Searched from the end, because a name may itself hold the closing words: in x": y":
        // Permission denied the name is x": y.
        const std::size_t end = rest.rfind(form.after);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view reason = rest.substr(end + form.after.size());
        // A file already gone when rsync came to open it counts as vanished, whichever form told
        // of it.
        return file_named(rest.substr(0, end),
                          reason.starts_with(gone_reason) ? unread_kind::vanished : form.kind,
                          source_folder);
    }
    return std::nullopt;
}

bool closing_line(std::string_view line) {
    for (const std::string_view closing : closing_lines) {
        // Only the beginning is compared, since the exit code and other details follow it.
        if (line.starts_with(closing)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::vector<unread_file>> files_rsync_could_not_read(std::string_view errors,
                                                                   std::string_view source_folder) {
    // The source folder is bound here, so that the line reader handed on needs nothing but the
    // line.
    return files_named_by(errors, closing_line,
                          [&](std::string_view line) { return file_of(line, source_folder); });
}

} // namespace telmaris::runner
