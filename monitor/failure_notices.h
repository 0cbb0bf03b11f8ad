#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace telmaris::monitor {

/// A desktop notification of failed copies.
struct failure_notice {
    std::string title;
    std::string body;
    bool operator==(const failure_notice&) const = default;
};

/// Turns failed copies into at most one notification a minute: a failure after a quiet minute
/// is told at once; those that follow within the minute are summed up in the next one.
class failure_notices {
public:
    using time_point = std::chrono::steady_clock::time_point;

    /// Item `item` with `source` failed for `reason` at `now`; the notification to show now.
    std::optional<failure_notice> failed(int item, const std::string& source,
                                         const std::string& reason, time_point now);
    /// The sum of the failures held back, once a minute has passed since the last notification.
    std::optional<failure_notice> due(time_point now);
    /// When due() has something to show; nothing when nothing is held back.
    std::optional<time_point> next_due() const;

private:
    failure_notice take(time_point now);

    std::optional<time_point> last_shown_;
    std::string first_line_;
    int held_ = 0;
};

} // namespace telmaris::monitor
