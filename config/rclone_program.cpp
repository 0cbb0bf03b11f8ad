/*
 * Returns the name from the options unless it is the bare word "rclone" and a regular file of that
 * program lies beside ours, whose path then wins.
 */
#include "config/rclone_program.h"

#include "platform/file_ops.h"
#include "taskstore/options_file.h"
#include "taskstore/rclone_option.h"

#include <system_error>

namespace telmaris::config {

std::string rclone_for(const std::filesystem::path& program_folder,
                       platform::platform_profile profile) {
    const std::string named =
        taskstore::rclone_program(taskstore::read_options(program_folder).found);
    const std::filesystem::path beside =
        program_folder / (profile == platform::platform_profile::windows ? "rclone.exe" : "rclone");
    // Keeps the check from throwing; a file that cannot be examined counts as absent.
    std::error_code error;
    if (named == "rclone" && std::filesystem::is_regular_file(beside, error)) {
        return platform::path_text(beside);
    }
    return named;
}

} // namespace telmaris::config
