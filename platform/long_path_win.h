#pragma once

#include <string>
#include <windows.h>

// Windows' wide API takes paths past its 260-character limit only in their extended form.
namespace telmaris::platform {

/// `path` made absolute and plain, in the `\\?\` form that no length limit applies to; as it
/// is when it is in that form already or cannot be made absolute.
inline std::wstring extended_length(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) {
        return path;
    }
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    full.resize(::GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    if (full.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

} // namespace telmaris::platform
