#include "tools/remote_reading.h"

#include <algorithm>

namespace telmaris::tools {

rclone_args entries_args(std::string_view target) {
    return rclone_command({"lsjson", "--no-mimetype"}, {target});
}

rclone_args tree_args(std::string_view target) {
    return rclone_command({"lsjson", "-R", "--no-mimetype"}, {target});
}

rclone_args fetch_args(std::string_view from, std::string_view to) {
    return with_transfer_counts(rclone_command({"copyto"}, {from, to}));
}

rclone_args fetch_folder_args(std::string_view from, std::string_view to) {
    // copyto leaves a folder's empty folders behind; copy makes them.
    return with_transfer_counts(rclone_command({"copy", "--create-empty-src-dirs"}, {from, to}));
}

rclone_args compare_args(std::string_view source, std::string_view target) {
    return rclone_command({"check", "--one-way", "--combined", "-"}, {source, target});
}

std::vector<remote_difference> compared_differences(std::string_view output) {
    std::vector<remote_difference> differences;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        std::string_view line = output.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.size() < 3 || line[1] != ' ') {
            continue;
        }
        // rclone's marks: '+' only in the source, '-' only in the copy, '*' both but differing.
        const char* why = line[0] == '+'   ? "missing in the copy"
                          : line[0] == '-' ? "only in the copy"
                          : line[0] == '*' ? "content"
                                           : nullptr;
        if (why != nullptr) {
            differences.push_back({std::string(line.substr(2)), why});
        }
    }
    // rclone checks files side by side: its order is not the same from one run to the next.
    std::sort(differences.begin(), differences.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    return differences;
}

} // namespace telmaris::tools
