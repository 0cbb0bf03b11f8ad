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

/// A file below the copied folder that cp could not read, or that vanished while it copied.
struct unread_file {
    std::string path; ///< as cp named it, without the "/." step it was given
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

/// The files cp's `errors` name as unreadable or vanished, when every line of them says that
/// of an entry below the folder cp was given as `source_argument` (the source folder and "/.");
/// nothing when any line says anything else, or is about the source folder itself.
std::optional<std::vector<unread_file>> files_cp_could_not_read(std::string_view errors,
                                                                std::string_view source_argument);

/// A name as cp quotes it (shell-escape style: '…', \' and $'…' with C escapes), read from the
/// start of `text`; `text` is left after it. Nothing when `text` does not begin with one.
std::optional<std::string> unquote_shell_name(std::string_view& text);

/// `line` with each name quoted with C escapes ($'\320\270…', as cp writes a name it cannot
/// print in its locale) written as its own bytes between single quotes, so that a person reads
/// the name; the rest of the line as it is.
std::string with_names_as_text(std::string_view line);

} // namespace telmaris::runner
