/*
 * Picks the noun's form from the number's last two digits.
 */
#include "taskstore/russian_count.h"

namespace telmaris::taskstore {

std::string counted_text(std::uintmax_t n, const noun_forms& forms) {
    const std::uintmax_t last_two = n % 100;
    const std::uintmax_t last = n % 10;
    const char* word = forms.many;
    // 11 to 14 keep many whatever their last digit: 112 stays there, 122 takes few.
    if (last_two < 11 || last_two > 14) {
        if (last == 1) {
            word = forms.one;
        } else if (last >= 2 && last <= 4) {
            word = forms.few;
        }
    }
    return std::to_string(n) + ' ' + word;
}

} // namespace telmaris::taskstore
