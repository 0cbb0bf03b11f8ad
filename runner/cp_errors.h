#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What cp's error output says went wrong, read from its messages in the C.UTF-8 locale, where
// their words are fixed and file names are quoted as a shell would take them.
namespace telmaris::runner {

enum class unread_kind {
    unopenable,  ///< it could not be opened or reached, for want of permission or the like
    vanished,    ///< it was gone, or replaced, when cp came to it
    read_failed, ///< reading it failed part way
};

/// A file below the copied folder that rsync could not read, or that vanished while it copied.
struct unread_file {
    std::string path; ///< as it was named, from the source folder on
    unread_kind kind = unread_kind::unopenable;
    bool operator==(const unread_file&) const = default;
};

/// The files `file_of` reads from the lines of a command's `errors`, blank lines and those `skip`
/// takes left out; nothing when a line names no file, or none is named.
template <class Skip, class Read>
std::optional<std::vector<unread_file>> files_named_by(std::string_view errors, Skip skip,
                                                       Read file_of) {
    std::vector<unread_file> files;
    while (!errors.empty()) {
        const auto end = errors.find('\n');
        const std::string_view line = errors.substr(0, end);
        errors.remove_prefix(end == std::string_view::npos ? errors.size() : end + 1);
        if (line.empty() || skip(line)) {
            continue;
        }
        std::optional<unread_file> file = file_of(line);
        if (!file) {
            return std::nullopt;
        }
        files.push_back(std::move(*file));
    }
    if (files.empty()) {
        return std::nullopt;
    }
    return files;
}

/// How many of cp's lines told each kind of trouble with a source entry.
struct cp_read_errors {
    int unopenable = 0;  ///< could not be opened or reached
    int vanished = 0;    ///< gone, or replaced, when cp came to it
    int read_failed = 0; ///< reading failed part way
    bool operator==(const cp_read_errors&) const = default;
};

/// The count of each kind, when every line of cp's `errors` says it could not read a source
/// entry or found it gone; nothing when any line says anything else, or there are none. Read
/// from cp's words alone: which entries they were is found on the disk, for any name.
std::optional<cp_read_errors> cp_read_error_counts(std::string_view errors);

/// A name as cp quotes it (shell-escape style: '…', \' and $'…' with C escapes), read from the
/// start of `text`; `text` is left after it. Nothing when `text` does not begin with one.
std::optional<std::string> unquote_shell_name(std::string_view& text);

/// `line` with each name quoted with C escapes ($'\320\270…', as cp writes a name it cannot
/// print in its locale) written as its own bytes between single quotes, so that a person reads
/// the name; the rest of the line as it is.
std::string with_names_as_text(std::string_view line);

} // namespace telmaris::runner
