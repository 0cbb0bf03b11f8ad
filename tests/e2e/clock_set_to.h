#pragma once

#include "tests/support/environment_variable.h"

#include <cstdlib>
#include <string>

// A chosen day for the programs a test starts, through libfaketime (posix only).
namespace telmaris::test {

/// The programs started while it lives see the clock start at `moment` (yyyy-mm-dd hh:mm:ss);
/// the times of files are read as they are, so that rsync still finds a file unchanged, and the
/// monotonic clock is left alone, so that a resident Monitor's timers still fire.
class clock_set_to {
public:
    explicit clock_set_to(const std::string& moment)
        : preload_("LD_PRELOAD", FAKETIME_LIBRARY), moment_("FAKETIME", "@" + moment),
          file_times_("NO_FAKE_STAT", "1"), timers_("DONT_FAKE_MONOTONIC", "1"),
          // Preloaded ahead of the sanitizer's runtime in a sanitized build.
          sanitizer_("ASAN_OPTIONS", sanitizer_options()) {}

private:
    static std::string sanitizer_options() {
        const char* set = std::getenv("ASAN_OPTIONS");
        return (set != nullptr && *set != '\0' ? std::string(set) + ":" : std::string()) +
               "verify_asan_link_order=0";
    }

    environment_variable preload_;
    environment_variable moment_;
    environment_variable file_times_;
    environment_variable timers_;
    environment_variable sanitizer_;
};

} // namespace telmaris::test
