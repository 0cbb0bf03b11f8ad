#pragma once

#include "taskstore/options_file.h"

#include <string>

// rclone=<path> in options.ini: the rclone program copies to remotes are made with; without it,
// rclone is looked for as the system finds programs (PATH, and on Windows the program folder).
namespace telmaris::taskstore {

inline constexpr const char* rclone_key = "rclone";

std::string rclone_program(const options& options);
void set_rclone_program(options& options, std::string path);

} // namespace telmaris::taskstore
