/*
 * Resolves a path by asking Windows for the final path of the longest leading part that can be
 * opened, then joining the rest back on as written. resolved_path climbs from the whole path
 * towards the root, trying final_path_of at each step, while same_entry_name compares two names
 * without regard to case.
 */
#include "platform/path_overlap.h"

#include <optional>
#include <string>
#include <system_error>
#include <windows.h>

namespace telmaris::platform {
namespace {

// The final path of an existing entry, links and junctions followed; nothing when it cannot be
// opened.
std::optional<std::wstring> final_path_of(const std::filesystem::path& path) {
    // No access is asked for, since the handle only serves to query the name; without
    // FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened.
    const HANDLE entry =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::wstring final_path(MAX_PATH, L'\0');
    DWORD size = ::GetFinalPathNameByHandleW(entry, final_path.data(),
                                             static_cast<DWORD>(final_path.size()), 0);
    // When the buffer is too small the call returns the size needed, terminator included; on
    // success it returns the length without the terminator, which is always below the buffer's
    // size.
    if (size >= final_path.size()) {
        final_path.resize(size);
        size = ::GetFinalPathNameByHandleW(entry, final_path.data(),
                                           static_cast<DWORD>(final_path.size()), 0);
    }
    ::CloseHandle(entry);
    if (size == 0 || size >= final_path.size()) {
        return std::nullopt;
    }
    final_path.resize(size);
    // "\\?\C:\x" is "C:\x", and "\\?\UNC\server\share" is "\\server\share".
    if (final_path.starts_with(L"\\\\?\\UNC\\")) {
        return L"\\\\" + final_path.substr(8);
    }
    if (final_path.starts_with(L"\\\\?\\")) {
        return final_path.substr(4);
    }
    return final_path;
}

} // namespace

std::filesystem::path resolved_path(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(path, error).lexically_normal();
    std::filesystem::path existing = absolute;
    std::filesystem::path tail;
    while (true) {
        if (const std::optional<std::wstring> final_path = final_path_of(existing)) {
            return (std::filesystem::path(*final_path) / tail).lexically_normal();
        }
        // Only a root is its own parent: nothing on the way up could be opened, so the path stays
        // as written.
        if (existing == existing.parent_path()) {
            return absolute;
        }
        // For C:\a\b\c where only C:\a opens, tail grows from c to b\c.
        tail = tail.empty() ? existing.filename() : existing.filename() / tail;
        existing = existing.parent_path();
    }
}

bool same_entry_name(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::wstring& first = a.native();
    const std::wstring& second = b.native();
    return ::CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                  static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

} // namespace telmaris::platform
