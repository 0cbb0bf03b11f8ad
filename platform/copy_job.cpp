/*
 * Checks that a copy job's path is exactly its plain name inside its destination folder, and makes
 * job ids that sort by the time they were made.
 */
#include "platform/copy_job.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace telmaris::platform {

bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), [](char c) {
               // Compared unsigned: where char is signed, byte 0xC3 of a UTF-8 name would be
               // negative and count as a control character.
               const auto byte = static_cast<unsigned char>(c);
               return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
           });
}

std::optional<std::string> placement_refusal(const copy_job& job) {
    if (!is_plain_name(job.final_name)) {
        return "the copy's name " + job.final_name + " is not one plain name";
    }
    if (job.copy_path !=
        with_trailing_separator(job.destination_folder, native_profile()) + job.final_name) {
        return "the copy's path " + job.copy_path + " is not its name in the destination folder " +
               job.destination_folder;
    }
    return std::nullopt;
}

std::string new_job_id() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    static std::mt19937_64 random{std::random_device{}()};
    char text[64];
    // Padded to twenty digits, so that text order is time order. The low 32 random bits tell apart
    // ids made in the same clock tick.
    std::snprintf(text, sizeof text, "%020lld-%08llx", static_cast<long long>(nanoseconds),
                  static_cast<unsigned long long>(random() & 0xffffffffU));
    return text;
}

} // namespace telmaris::platform
