#pragma once

#include "runner/program_run.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Whether a running rclone step is to be given up because its remote stopped answering: rclone
// itself goes on trying file after file, each after a pause, for hours on a large tree, or hangs
// without a word.
namespace telmaris::runner {

class reachability_watch {
public:
    using clock = std::chrono::steady_clock;

    /// How long the remote may stay unanswering, once rclone told it so, before the step is
    /// given up.
    static constexpr std::chrono::seconds limit{60};

    /// Takes in what rclone's error output gained, read at `now`: true once `limit` has passed
    /// since an unreachable line with no files seen going across since. Files go across when two
    /// transfer counts told after that line differ; the first only says where the copy stood.
    /// Only whole lines are read.
    bool feed(std::string_view gained, clock::time_point now);

private:
    std::string unended_;
    std::optional<clock::time_point> unreachable_since_;
    std::optional<std::string> progress_then_; ///< the first transfer count since
    bool given_up_ = false;
};

/// rclone at `rclone` run with `args` to its end, or stopped (`given_up`) once its remote has not
/// answered for `reachability_watch::limit`.
program_run run_rclone_watched(const std::string& rclone, const std::vector<std::string>& args);

} // namespace telmaris::runner
