#pragma once

#include <cstdint>
#include <string>

// A number with its noun, in the form Russian takes after it.
namespace telmaris::taskstore {

struct noun_forms {
    const char* one;  ///< after 1, 21, 101: "день"
    const char* few;  ///< after 2 to 4, 22 to 24: "дня"
    const char* many; ///< after 0, 5 to 20, 25: "дней"
};

/// "1 день", "3 дня", "11 дней", "21 день".
std::string counted_text(std::uintmax_t n, const noun_forms& forms);

} // namespace telmaris::taskstore
