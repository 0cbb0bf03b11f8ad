#pragma once

#include "platform/profile.h"

#include <filesystem>
#include <string>

namespace telmaris::config {

/// The rclone Config runs: the one options.ini names; else one beside the programs, where the
/// zip's users put rclone.exe; else the one the system finds.
std::string rclone_for(const std::filesystem::path& program_folder,
                       platform::platform_profile profile);

} // namespace telmaris::config
