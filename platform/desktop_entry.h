#pragma once

#include <optional>
#include <string>
#include <string_view>

// The desktop's entry files (`.desktop`): the little of their format the programs write and read
// back, a string value's escapes and the quoting of the Exec key.
namespace telmaris::platform {

/// `text` as a string value: a backslash, line end, tab or carriage return escaped, and a space
/// at its start, which a reader would otherwise strip.
std::string desktop_string_value(std::string_view text);

/// The Exec value that starts `program` with no arguments: quoted when it holds a space or a
/// character the key reserves, a literal `%` doubled, then escaped as a string value.
std::string desktop_exec_value(std::string_view program);

/// The program an Exec value starts, its first word with the escapes and quoting undone; nothing
/// when the value is empty or its quote is never closed.
std::optional<std::string> desktop_exec_program(std::string_view exec_value);

/// The value of `key` in the `[Desktop Entry]` group of `entry`, its escapes undone; nothing when
/// the group has no such key.
std::optional<std::string> desktop_entry_value(std::string_view entry, std::string_view key);

} // namespace telmaris::platform
