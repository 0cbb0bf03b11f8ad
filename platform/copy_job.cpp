#include "platform/copy_job.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace telmaris::platform {

std::string new_job_id() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    static std::mt19937_64 random{std::random_device{}()};
    char text[64];
    std::snprintf(text, sizeof text, "%020lld-%08llx", static_cast<long long>(nanoseconds),
                  static_cast<unsigned long long>(random() & 0xffffffffU));
    return text;
}

} // namespace telmaris::platform
