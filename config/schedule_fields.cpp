/*
 * Tests a schedule's texts strictly, the time character by character and the date by writing it
 * back.
 */
#include "config/schedule_fields.h"

#include "taskstore/calendar_date.h"

#include <optional>

namespace telmaris::config {
namespace {

// Reads text[at + 1], so the caller must have checked the length first.
bool two_digits(std::string_view text, std::size_t at, int highest) {
    const char tens = text[at];
    const char ones = text[at + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') {
        return false;
    }
    return (tens - '0') * 10 + (ones - '0') <= highest;
}

} // namespace

bool is_run_time(std::string_view text) {
    // "9:05" fails on its length, "24:00" on its hour.
    return text.size() == 5 && text[2] == ':' && two_digits(text, 0, 23) && two_digits(text, 3, 59);
}

bool is_real_date(std::string_view text) {
    const std::optional<taskstore::calendar_date> date = taskstore::parse_date_text(text);
    // A carried-over date reads back as another text.
    return date && taskstore::date_text(*date) == text;
}

} // namespace telmaris::config
