#pragma once

#include "platform/file_ops.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace telmaris::test {

/// The bytes of a file; empty when it cannot be read.
inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The lines of a program folder's options.ini, each ended by a line feed whatever line end the
/// system writes (options_file_test holds that to the system's); empty when there is none.
inline std::string options_lines(const std::filesystem::path& program_folder) {
    std::string text = file_text(program_folder / "options.ini");
    std::erase(text, '\r');
    return text;
}

/// The names in a folder, sorted, as the programs write them.
inline std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(platform::path_text(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

/// Whether `program` is found on PATH, as the job starter would look for it.
inline bool on_path(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::error_code unreadable_dir;
        if (!dir.empty() &&
            std::filesystem::exists(std::filesystem::path(dir) / program, unreadable_dir)) {
            return true;
        }
    }
    return false;
}

} // namespace telmaris::test
