#pragma once

#include "taskstore/calendar_date.h"

#include <string>
#include <string_view>

namespace telmaris::taskstore {

/// Where both programs take the time from; tests put a fake in its place.
class clock {
public:
    virtual ~clock() = default;
    virtual calendar_date today() const = 0;
    /// The system's time text: hours, minutes and seconds separated by colons, the hour
    /// possibly without its leading zero (9:05:07).
    virtual std::string time_text() const = 0;
};

/// The wall clock of the system's time zone.
class system_clock final : public clock {
public:
    calendar_date today() const override;
    std::string time_text() const override;
};

/// hh:mm of a time text: 9:05:07 gives 09:05, 19:05:07 gives 19:05.
std::string now_hhmm(std::string_view time_text);
std::string now_hhmm(const clock& clock);

} // namespace telmaris::taskstore
