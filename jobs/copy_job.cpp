/*
 * Makes job ids and staging names and checks where a job would place its copy. new_job_id produces
 * an id, and staging_name derives the working folder's name from the id a job holds.
 * placement_refusal tests the final name with is_plain_name, then compares the job's copy path
 * with the one copy_path_in builds.
 */
#include "jobs/copy_job.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace telmaris::jobs {

std::string copy_job::staging_name(platform::platform_profile profile) const {
    if (profile == platform::platform_profile::posix) {
        return std::string(staging_prefix) + id;
    }
    // FNV-1a: the id's 29 characters folded into 8 hex digits.
    std::uint32_t hash = 2166136261U;
    for (const char c : id) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
    return std::string(short_staging_prefix) + digits;
}

bool is_plain_name(std::string_view name, platform::platform_profile profile) {
    const bool windows = profile == platform::platform_profile::windows;
    return !name.empty() && name != "." && name != ".." &&
           std::none_of(name.begin(), name.end(), [&](char c) {
               // Without the cast, bytes from 0x80 up would be negative where char is signed, and
               // UTF-8 names would be refused as holding control characters.
               const auto byte = static_cast<unsigned char>(c);
               return c == '/' || (windows && (c == '\\' || c == ':')) || byte < 0x20 ||
                      byte == 0x7f;
           });
}

// The name is tested first because the join alone proves too little: the name "../x" in the folder
// "/d" would match a copy path of "/d/../x".
std::optional<failure_reason> placement_refusal(const copy_job& job) {
    if (!is_plain_name(job.final_name, platform::native_profile())) {
        return failure_reason{reason_kind::name_not_plain,
                              {{"name", job.final_name}},
                              "the copy's name " + job.final_name + " is not one plain name"};
    }
    const std::string placed =
        copy_path_in(job.destination_folder, job.final_name, platform::native_profile());
    if (job.copy_path != placed) {
        return failure_reason{reason_kind::path_not_in_destination,
                              {{"path", job.copy_path}, {"folder", job.destination_folder}},
                              "the copy's path " + job.copy_path +
                                  " is not its name in the destination folder " +
                                  job.destination_folder};
    }
    return std::nullopt;
}

std::string new_job_id() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    static std::mt19937_64 random{std::random_device{}()};
    char text[64];
    // Twenty zero-padded digits hold any positive 64-bit count, so text order equals time order:
    // 1700000000000000000 becomes 01700000000000000000. With the dash and eight hex digits the id
    // has 29 characters.
    std::snprintf(text, sizeof text, "%020lld-%08llx", static_cast<long long>(nanoseconds),
                  static_cast<unsigned long long>(random() & 0xffffffffU));
    return text;
}

} // namespace telmaris::jobs
