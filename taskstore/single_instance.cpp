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

instance_claim claim_instance(const std::filesystem::path& folder, windowed_program program) {
    platform::lock_attempt attempt = platform::file_lock::acquire(
        folder / instance_lock_name(program), std::chrono::milliseconds(0));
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

} // namespace telmaris::taskstore
