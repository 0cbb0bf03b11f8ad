#include "taskstore/single_instance.h"

#include "platform/foreground.h"

#include <chrono>
#include <fstream>
#include <system_error>
#include <utility>

namespace telmaris::taskstore {

std::string_view instance_lock_name(windowed_program program) {
    return program == windowed_program::config ? "config.lock" : "monitor.lock";
}

std::string_view front_request_name(windowed_program program) {
    return program == windowed_program::config ? "config.front" : "monitor.front";
}

namespace {

constexpr std::string_view windowless_mark = "monitor.hidden";
constexpr std::string_view end_request = "monitor.end";

} // namespace

instance_claim claim_instance(const std::filesystem::path& folder, windowed_program program) {
    // A short wait, so that Config's look at the lock, an instant's shared hold, never passes
    // for a running program.
    platform::lock_attempt attempt = platform::file_lock::acquire(
        folder / instance_lock_name(program), std::chrono::milliseconds(250));
    if (attempt.result != platform::lock_attempt::outcome::busy) {
        return {false, std::move(attempt.lock)};
    }
    // The user just started this one: the running one may take the foreground from it. The
    // request is empty, its presence the whole of it; a start that cannot write it still ends.
    platform::let_others_take_the_foreground();
    std::ofstream request(folder / front_request_name(program), std::ios::binary);
    return {true, nullptr};
}

bool take_front_request(const std::filesystem::path& folder, windowed_program program) {
    std::error_code error;
    return std::filesystem::remove(folder / front_request_name(program), error);
}

monitor_presence running_monitor(const std::filesystem::path& folder) {
    if (!platform::file_lock::held_elsewhere(folder /
                                             instance_lock_name(windowed_program::monitor))) {
        return monitor_presence::none;
    }
    std::error_code error;
    return std::filesystem::exists(folder / windowless_mark, error) ? monitor_presence::hidden
                                                                    : monitor_presence::shown;
}

void mark_monitor_windowless(const std::filesystem::path& folder, bool windowless) {
    std::error_code error;
    if (windowless) {
        std::ofstream mark(folder / windowless_mark, std::ios::binary);
    } else {
        std::filesystem::remove(folder / windowless_mark, error);
    }
}

void ask_monitor_to_end(const std::filesystem::path& folder) {
    std::ofstream request(folder / end_request, std::ios::binary);
}

bool take_end_request(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::remove(folder / end_request, error);
}

} // namespace telmaris::taskstore
