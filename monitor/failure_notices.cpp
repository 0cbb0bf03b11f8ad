/*
 * Failures are counted in held_ with just the first one's text kept; take() turns them into a
 * single notification, empties the count and starts the next quiet minute at the time it was
 * given.
 */
#include "monitor/failure_notices.h"

namespace telmaris::monitor {
namespace {

constexpr std::chrono::minutes quiet_time{1};

} // namespace

std::optional<failure_notice> failure_notices::failed(int item, const std::string& source,
                                                      const std::string& reason, time_point now) {
    if (held_ == 0) {
        first_line_ = "Пункт " + std::to_string(item) + " (" + source + "): " + reason;
    }
    ++held_;
    return due(now);
}

std::optional<failure_notice> failure_notices::due(time_point now) {
    if (held_ == 0 || (last_shown_ && now - *last_shown_ < quiet_time)) {
        return std::nullopt;
    }
    return take(now);
}

std::optional<failure_notices::time_point> failure_notices::next_due() const {
    if (held_ == 0) {
        return std::nullopt;
    }
    // With nothing shown yet there is no minute to wait out, so the clock's epoch stands for
    // "already due".
    return last_shown_ ? *last_shown_ + quiet_time : time_point{};
}

failure_notice failure_notices::take(time_point now) {
    failure_notice notice{"Telmaris: ошибка копирования", first_line_};
    // Three held failures give the first one's line and a count of 2 more.
    if (held_ > 1) {
        notice.title = "Telmaris: ошибки копирования";
        notice.body += "\nЕщё ошибок: " + std::to_string(held_ - 1) + " (подробно в runs.log)";
    }
    held_ = 0;
    first_line_.clear();
    last_shown_ = now;
    return notice;
}

} // namespace telmaris::monitor
