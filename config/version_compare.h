#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A version of a file held against the file as it is now.
namespace telmaris::config {

/// Two lines side by side: the version's and the current file's; one side empty where a line
/// was only in the other. `before` or `now` missing for an added or removed line.
struct changed_line {
    std::optional<std::string> before;
    std::optional<std::string> now;
    bool operator==(const changed_line&) const = default;
};

struct comparison {
    bool equal = false;
    bool text = false;                 ///< both read as text: the changed lines are told
    std::vector<changed_line> changes; ///< in the files' order, the lines alike left out
};

/// `version` against `now`, both a file's bytes. Text is at most a few thousand lines with no
/// NUL byte; a longer or binary file is told equal or not only.
comparison compare_contents(std::string_view version, std::string_view now);

/// The file `version` against `now` as they are on the disk: nothing when the version cannot be
/// read; `now_missing` when there is no file at `now`. Past a few megabytes they are only told
/// equal or not, read a piece at a time.
struct file_comparison {
    bool now_missing = false;
    comparison result;
};
std::optional<file_comparison> compare_files(const std::filesystem::path& version,
                                             const std::filesystem::path& now);

} // namespace telmaris::config
