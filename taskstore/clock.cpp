/*
 * Turns the platform's local time into a date or an h:mm:ss text, and cuts such a text to hh:mm.
 */
#include "taskstore/clock.h"

#include "platform/local_time.h"

#include <cstdio>

namespace telmaris::taskstore {

calendar_date system_clock::today() const {
    const platform::local_time now = platform::local_now();
    return {now.year, now.month, now.day};
}

std::string system_clock::time_text() const {
    const platform::local_time now = platform::local_now();
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", now.hour, now.minute, now.second);
    return text;
}

std::string now_hhmm(std::string_view time_text) {
    // A colon in second place marks a one-digit hour. The size test keeps the index inside an
    // empty or one-character text, which comes back as it is.
    if (time_text.size() > 1 && time_text[1] == ':') {
        return "0" + std::string(time_text.substr(0, 4));
    }
    return std::string(time_text.substr(0, 5));
}

std::string now_hhmm(const clock& clock) {
    return now_hhmm(clock.time_text());
}

} // namespace telmaris::taskstore
