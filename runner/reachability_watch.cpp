/*
 * Judges rclone's error output as it arrives in pieces: an unreachable line starts a clock, two
 * differing transfer counts after it clear it, and a verdict once reached stays.
 */
#include "runner/reachability_watch.h"

#include "tools/rclone_steps.h"

namespace telmaris::runner {

bool reachability_watch::feed(std::string_view gained, clock::time_point now) {
    unended_ += gained;
    std::size_t start = 0;
    for (std::size_t end = unended_.find('\n'); end != std::string::npos;
         end = unended_.find('\n', start)) {
        const std::string_view line = std::string_view(unended_).substr(start, end - start);
        start = end + 1;
        if (tools::tells_unreachable(line)) {
            if (!unreachable_since_) {
                unreachable_since_ = now;
                // A count kept from an earlier outage would differ from this one's first count and
                // clear the clock too soon.
                progress_then_.reset();
            }
        } else if (const std::optional<std::string> progress = tools::transfer_progress(line);
                   progress && unreachable_since_) {
            if (!progress_then_) {
                progress_then_ = progress;
            } else if (*progress != *progress_then_) {
                unreachable_since_.reset();
            }
        }
    }
    unended_.erase(0, start);
    // Tested even when nothing was gained: unreachable at 0 s, an empty feed at 60 s gives up.
    given_up_ = given_up_ || (unreachable_since_ && now - *unreachable_since_ >= limit);
    return given_up_;
}

program_run run_rclone_watched(const std::string& rclone, const std::vector<std::string>& args) {
    reachability_watch watch;
    return run_program(rclone, args, [&](std::string_view gained) {
        return watch.feed(gained, reachability_watch::clock::now());
    });
}

} // namespace telmaris::runner
