#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

/// The text in UTF-16, or nothing when `text` is not valid in `code_page`.
inline std::optional<std::wstring> widen_exactly(std::string_view text, UINT code_page) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(text.size());
    const int size =
        ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size == 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), size);
    return wide;
}

/// The text in `code_page`, or nothing when a character has no exact place there: without the
/// check a missing character silently becomes '?' or a look-alike.
inline std::optional<std::string> narrow_exactly(std::wstring_view wide, UINT code_page) {
    if (wide.empty()) {
        return std::string();
    }
    // UTF-8 holds every character, and WideCharToMultiByte refuses the check's flags for it.
    if (code_page == CP_UTF8) {
        return narrow(wide, code_page);
    }
    const int length = static_cast<int>(wide.size());
    BOOL used_default = FALSE;
    const int size = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                           nullptr, 0, nullptr, &used_default);
    if (size == 0 || used_default) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), length, text.data(), size,
                          nullptr, &used_default);
    return used_default ? std::nullopt : std::optional<std::string>(std::move(text));
}

} // namespace telmaris::platform
