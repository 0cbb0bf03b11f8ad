#pragma once

#include "platform/process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace telmaris::test {

/// Polls `done` until it holds or 30 seconds have passed; true when it held.
template <class Predicate> bool eventually(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// How the job ended, or running when it did not end in time.
inline platform::job_state wait_for(platform::job& job) {
    platform::job_state state = platform::job_state::running;
    eventually([&] {
        state = job.poll();
        return state != platform::job_state::running;
    });
    return state;
}

inline platform::job_state run_to_end(std::vector<platform::command> commands) {
    platform::system_job_starter starter;
    return wait_for(*starter.start(std::move(commands)));
}

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

/// Whether `program` is found on PATH, as the job starter would look for it.
inline bool on_path(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program)) {
            return true;
        }
    }
    return false;
}

} // namespace telmaris::test
