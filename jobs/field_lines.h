#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Our own files (job descriptions, outcomes, credit intent logs): a first line naming the file's
// kind, then one `key=value` line each. Values are ASCII: every other byte, every control byte and
// `\` are written as \xHH, so no text can break a line and no code page can change one.
namespace telmaris::jobs {

using field = std::pair<std::string, std::string>;

class field_writer {
public:
    explicit field_writer(std::string_view kind);
    void add(std::string_view key, std::string_view value);
    void add(std::string_view key, long long value);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

/// Whether `text` begins with the line `kind`: a file meant as that kind, whole or not.
bool is_of_kind(std::string_view text, std::string_view kind);

/// The fields of `text` when its first line is `kind` and every line is whole; nothing else.
std::optional<std::vector<field>> read_fields(std::string_view text, std::string_view kind);

} // namespace telmaris::jobs
