/*
 * Walks the task table and lists the destinations whose archiver or rclone has no file behind it.
 * A program name is derived for a destination, from its archive command or from rclone_for, and
 * then looked up on the disk; nothing is started and the table is not changed. No state is kept
 * between calls, so an answer holds for the moment it was made.
 */
#include "config/missing_programs.h"

#include "config/rclone_program.h"
#include "jobs/remote_destination.h"
#include "platform/file_ops.h"

#include <system_error>

namespace telmaris::config {
namespace {

using platform::platform_profile;

bool is_file(const std::filesystem::path& path) {
    // The error_code form makes a path that is missing or cannot be read count as no file instead
    // of throwing. A link to a regular file counts as one.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The archiver the runner would start: up to ".exe", else (on Linux) up to the first blank. A
// Windows command without ".exe" is cut after three characters, nothing to look for.
std::string archiver_of(const std::string& command, platform_profile profile) {
    // Blanks before ".exe" survive the cut: "C:\My Tools\rar.exe a -r" gives "C:\My
    // Tools\rar.exe".
    const auto exe = command.find(".exe");
    if (exe != std::string::npos) {
        return command.substr(0, exe + 4);
    }
    if (profile == platform_profile::windows) {
        return {};
    }
    // "tar -czf" gives "tar"; without a blank, find returns npos and the whole command is taken.
    return command.substr(0, command.find(' '));
}

bool found(const std::string& program, const std::filesystem::path& program_folder,
           const std::string& path_list, platform_profile profile) {
    const bool windows = profile == platform_profile::windows;
    // A backslash is an ordinary character in a Linux file name, so it marks a path on Windows
    // alone.
    if (program.find('/') != std::string::npos ||
        (windows && program.find('\\') != std::string::npos)) {
        return is_file(platform::to_path(program));
    }
    const std::string name = windows && !program.ends_with(".exe") ? program + ".exe" : program;
    // Windows starts a bare name from the runner's own folder first.
    if (windows && is_file(program_folder / platform::to_path(name))) {
        return true;
    }
    const char separator = windows ? ';' : ':';
    std::size_t begin = 0;
    // With "/bin:/usr/bin" (13 characters) the passes begin at 0 and 5, and begin = 14 ends the
    // loop. An empty list takes one pass, whose empty folder is skipped.
    while (begin <= path_list.size()) {
        const std::size_t end = std::min(path_list.find(separator, begin), path_list.size());
        const std::string folder = path_list.substr(begin, end - begin);
        if (!folder.empty() && is_file(platform::to_path(folder) / platform::to_path(name))) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

} // namespace

std::vector<missing_program> find_missing_programs(const taskstore::task_table& table,
                                                   const std::filesystem::path& program_folder,
                                                   const std::string& path_list,
                                                   platform_profile profile) {
    std::vector<missing_program> missing;
    std::string rclone;
    for (int k = 1; k <= table.item_count(); ++k) {
        const taskstore::task_item& item = table.item(k);
        const std::string* dests[] = {&item.dest1, &item.dest2};
        const bool archives[] = {item.arc_on1 == 1, item.arc_on2 == 1};
        const std::string* commands[] = {&item.arc_cmd1, &item.arc_cmd2};
        for (int d = 0; d < 2; ++d) {
            if (dests[d]->empty()) {
                continue;
            }
            // The two checks are independent: an archive sent to a remote can be listed twice,
            // archiver first.
            if (archives[d]) {
                const std::string archiver = archiver_of(*commands[d], profile);
                if (!archiver.empty() && !found(archiver, program_folder, path_list, profile)) {
                    missing.push_back({k, d + 1, false, archiver});
                }
            }
            if (jobs::is_remote_destination(*dests[d])) {
                // Looked up at the first remote destination and then reused, so a table without
                // remotes does not ask for it.
                if (rclone.empty()) {
                    rclone = rclone_for(program_folder, profile);
                }
                if (!found(rclone, program_folder, path_list, profile)) {
                    missing.push_back({k, d + 1, true, rclone});
                }
            }
        }
    }
    return missing;
}

} // namespace telmaris::config
