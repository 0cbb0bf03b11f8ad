/*
 * Reads and stores the path of the rclone program; a missing or empty option gives the bare name
 * "rclone".
 */
#include "taskstore/rclone_option.h"

namespace telmaris::taskstore {

std::string rclone_program(const options& options) {
    const std::optional<std::string> path = options.value(rclone_key);
    return path && !path->empty() ? *path : std::string("rclone");
}

void set_rclone_program(options& options, std::string path) {
    options.set(rclone_key, std::move(path));
}

} // namespace telmaris::taskstore
