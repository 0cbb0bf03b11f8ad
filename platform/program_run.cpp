#include "platform/program_run.h"

namespace telmaris::platform {
namespace {

void append_quoted(std::string& line, const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

} // namespace

std::string command_line(const std::string& program, const std::vector<std::string>& args) {
    std::string line;
    append_quoted(line, program);
    for (const std::string& arg : args) {
        line += ' ';
        append_quoted(line, arg);
    }
    return line;
}

} // namespace telmaris::platform
