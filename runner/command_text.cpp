#include "runner/run_copy.h"

namespace telmaris::runner {

std::string command_text(const jobs::command& command) {
    std::string text;
    for (const std::string& arg : command.args) {
        if (!text.empty()) {
            text += ' ';
        }
        const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        text += quote ? "'" + arg + "'" : arg;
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
