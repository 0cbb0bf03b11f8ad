/*
 * Parses options.ini into a list of lines, answers lookups from that list and writes it back with
 * blank, comment and damaged lines still in their places. Lookups and changes scan the same list,
 * so the order of the file decides which duplicate wins and where a changed key is written. A
 * change stays in memory until write_options is called, and the numbers of damaged lines remain
 * those of the text that was parsed.
 */
#include "taskstore/options_file.h"

#include "platform/file_ops.h"
#include "platform/profile.h"

#include <algorithm>
#include <utility>

namespace telmaris::taskstore {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

options options::parse(std::string_view text) {
    options result;
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // A last line without '\n' is still read, while a text ending in '\n' gives no extra empty
        // line after it.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        // Dropped so that a file with Windows line ends gives the same values as one without, and
        // text() does not write the '\r' a second time.
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        line parsed{{}, {}, std::string(raw)};
        const auto equals = raw.find('=');
        const std::string_view key =
            equals == std::string_view::npos ? std::string_view{} : trimmed(raw.substr(0, equals));
        // Only the first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c". A
        // line such as "=x" has no key and is reported as damaged, but blank lines and those
        // starting with '#' or ';' are not.
        if (!key.empty()) {
            parsed.key = key;
            parsed.value = raw.substr(equals + 1);
        } else if (!trimmed(raw).empty() && !raw.starts_with('#') && !raw.starts_with(';')) {
            result.damaged_.push_back({number, std::string(raw)});
        }
        result.lines_.push_back(std::move(parsed));
    }
    return result;
}

std::string options::text(std::string_view line_end) const {
    std::string text;
    for (const line& each : lines_) {
        // An option line is rebuilt from its parts: "a = 1" was stored as the key "a" and the
        // value " 1", and comes out as "a= 1".
        text += each.key.empty() ? each.text : each.key + "=" + each.value;
        text += line_end;
    }
    return text;
}

std::optional<std::string> options::value(std::string_view key) const {
    const auto last = std::find_if(lines_.rbegin(), lines_.rend(),
                                   [&](const line& each) { return each.key == key; });
    if (last == lines_.rend()) {
        return std::nullopt;
    }
    return last->value;
}

std::vector<std::string> options::values(std::string_view key) const {
    std::vector<std::string> found;
    for (const line& each : lines_) {
        if (each.key == key) {
            found.push_back(each.value);
        }
    }
    return found;
}

bool options::flag(std::string_view key, bool fallback) const {
    const std::optional<std::string> text = value(key);
    if (!text) {
        return fallback;
    }
    const std::string_view bare = trimmed(*text);
    // Values are stored untrimmed, so the spaces go here: "key= 1" still counts as set.
    return bare == "1" ? true : bare == "0" ? false : fallback;
}

void options::set(std::string_view key, std::string value) {
    set_all(key, {std::move(value)});
}

void options::set_all(std::string_view key, const std::vector<std::string>& values) {
    const auto first = std::find_if(lines_.begin(), lines_.end(),
                                    [&](const line& each) { return each.key == key; });
    // Lines before the first match are not removed, so its offset still marks the old place once
    // the duplicates are gone. With no match the new lines go to the end, and an empty `values`
    // just removes the key.
    const auto place = std::erase_if(lines_, [&](const line& each) { return each.key == key; }) == 0
                           ? lines_.size()
                           : static_cast<std::size_t>(first - lines_.begin());
    std::vector<line> added;
    for (const std::string& value : values) {
        added.push_back({std::string(key), value, {}});
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(place), added.begin(), added.end());
}

std::vector<journal_entry> damaged_line_entries(const options& options) {
    std::vector<journal_entry> entries;
    for (const damaged_option_line& line : options.damaged()) {
        journal_entry entry;
        entry.event = journal_event::option_line_ignored;
        entry.detail = std::string(options_file_name) + " line " + std::to_string(line.number) +
                       ": " + line.text;
        entries.push_back(std::move(entry));
    }
    return entries;
}

options_read read_options(const std::filesystem::path& program_folder) {
    const platform::text_file file = platform::read_text_file(program_folder / options_file_name);
    switch (file.outcome) {
    case platform::read_outcome::ok:
        return {options::parse(file.text), false};
    case platform::read_outcome::not_found:
        return {};
    case platform::read_outcome::failed:
        break;
    }
    return {{}, true};
}

bool write_options(const std::filesystem::path& program_folder, const options& options) {
    // In the system's own line ends, as Notepad and the other task files have them on Windows.
    const bool windows = platform::native_profile() == platform::platform_profile::windows;
    const std::filesystem::path path = program_folder / options_file_name;
    const std::string text = options.text(windows ? "\r\n" : "\n");
    // Without a report address the file needs no special access rights and is replaced in one
    // call.
    if (!options.value(report_url_key)) {
        return platform::replace_file_whole(path, text);
    }
    const std::optional<std::filesystem::path> temporary = platform::write_beside(path, text);
    if (!temporary) {
        return false;
    }
    // Access is narrowed on the temporary file before it takes the real name, so options.ini never
    // appears under that name with the address in it and wider rights. If narrowing fails, the old
    // file stays as it was.
    if (!platform::keep_to_owner(*temporary)) {
        std::error_code ignored;
        std::filesystem::remove(*temporary, ignored);
        return false;
    }
    return platform::move_into_place(*temporary, path);
}

} // namespace telmaris::taskstore
