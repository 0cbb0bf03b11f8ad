#include "runner/run_copy.h"

namespace telmaris::runner {

std::string command_text(const jobs::command& command) {
    std::string text;
    for (const std::string& arg : command.args) {
        if (!text.empty()) {
            text += ' ';
        }
        // Quoted as a shell takes it, names in any language as their own text.
        if (!arg.empty() && arg.find_first_of(" \t\n'\"\\$`;&|<>()*?[]#~") == std::string::npos) {
            text += arg;
            continue;
        }
        text += '\'';
        for (const char c : arg) {
            if (c == '\'') {
                text += "'\\''";
            } else {
                text += c;
            }
        }
        text += '\'';
    }
    return text;
}

std::string last_line(std::string_view output) {
    // Progress is often redrawn with a carriage return: the line is what follows the last one.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.remove_suffix(1);
    }
    const auto start = output.find_last_of("\r\n");
    return std::string(start == std::string_view::npos ? output : output.substr(start + 1));
}

} // namespace telmaris::runner
