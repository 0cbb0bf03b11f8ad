/*
 * Checks the shape before it computes anything, five characters with a colon third and digits
 * elsewhere, so that 9:05 fails on its length and 24:00 on its range.
 */
#include "taskstore/run_time.h"

namespace telmaris::taskstore {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool is_run_time(std::string_view text) {
    if (text.size() != 5 || text[2] != ':') {
        return false;
    }
    for (const std::size_t i : {0U, 1U, 3U, 4U}) {
        if (!is_digit(text[i])) {
            return false;
        }
    }
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    return hours <= 23 && minutes <= 59;
}

} // namespace telmaris::taskstore
