#pragma once

#include <cstdint>
#include <string>

// Numbers told in Russian: a count with its noun in the form Russian takes after it, a data size.
namespace telmaris::taskstore {

struct noun_forms {
    const char* one;  ///< after 1, 21, 101: "день"
    const char* few;  ///< after 2 to 4, 22 to 24: "дня"
    const char* many; ///< after 0, 5 to 20, 25: "дней"
};

/// "1 день", "3 дня", "11 дней", "21 день".
std::string counted_text(std::uintmax_t n, const noun_forms& forms);

/// "48 байт", "1023 байта", "46,9 кБ", "5,0 МБ", "25,0 ГБ": kilobytes of 1024 bytes, one decimal.
std::string data_size_text(std::uintmax_t bytes);

} // namespace telmaris::taskstore
