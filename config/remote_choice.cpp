/*
 * Turns rclone's list of remotes into names, and a chosen name with its path back into a
 * destination text.
 */
#include "config/remote_choice.h"

#include "jobs/remote_destination.h"

#include <algorithm>

namespace telmaris::config {

std::vector<std::string> listed_remotes(std::string_view output) {
    std::vector<std::string> remotes;
    std::size_t start = 0;
    while (start < output.size()) {
        // A last line without a newline ends where the output does.
        const std::size_t end = std::min(output.find('\n', start), output.size());
        std::string_view line = output.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        // "disk:" gives "disk"; a lone ":" or a line without a final colon is passed over.
        if (line.size() > 1 && line.back() == ':') {
            remotes.emplace_back(line.substr(0, line.size() - 1));
        }
        start = end + 1;
    }
    return remotes;
}

std::optional<std::string> remote_destination(std::string_view remote, std::string_view path) {
    std::string text(jobs::remote_scheme);
    text += remote;
    text += ':';
    text += path;
    // Checked as the finished text, so remote and path are judged together.
    if (!jobs::remote_place_of(text)) {
        return std::nullopt;
    }
    return text;
}

} // namespace telmaris::config
