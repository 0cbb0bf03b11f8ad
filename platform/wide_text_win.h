#pragma once

#include <string>
#include <string_view>
#include <windows.h>

// Text between a Windows code page and the UTF-16 the wide API takes.
namespace telmaris::platform {

inline std::wstring widen(std::string_view text, UINT code_page) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(code_page, 0, text.data(), length, wide.data(), size);
    return wide;
}

inline std::string narrow(std::wstring_view wide, UINT code_page) {
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int size =
        ::WideCharToMultiByte(code_page, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(code_page, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

} // namespace telmaris::platform
