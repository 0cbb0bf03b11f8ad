/*
 * Puts numbers into Russian text: the last digits of a count pick the noun's form, and data sizes
 * below 1024 bytes go through the same choice.
 */
#include "taskstore/russian_count.h"

#include <algorithm>
#include <cstdio>

namespace telmaris::taskstore {

std::string counted_text(std::uintmax_t n, const noun_forms& forms) {
    const std::uintmax_t last_two = n % 100;
    const std::uintmax_t last = n % 10;
    const char* word = forms.many;
    // Counts ending in 11 to 14 keep `many` whatever their last digit: 111 takes it, 121 takes
    // `one`.
    if (last_two < 11 || last_two > 14) {
        if (last == 1) {
            word = forms.one;
        } else if (last >= 2 && last <= 4) {
            word = forms.few;
        }
    }
    return std::to_string(n) + ' ' + word;
}

std::string data_size_text(std::uintmax_t bytes) {
    if (bytes < 1024) {
        return counted_text(bytes, {"байт", "байта", "байт"});
    }
    static const char* const units[] = {"кБ", "МБ", "ГБ", "ТБ"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Terabytes are the last unit, so larger values stay in them.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", value);
    std::string text = number;
    std::replace(text.begin(), text.end(), '.', ',');
    return text + ' ' + units[unit];
}

} // namespace telmaris::taskstore
