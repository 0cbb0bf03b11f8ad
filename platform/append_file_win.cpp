#include "append_file.h"

#include <windows.h>

namespace telmaris::platform {
namespace {

HANDLE open_for_append(const std::filesystem::path& path) {
    // Every writer lets the others write, and lets the file be renamed while it is open.
    return ::CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool same_file(HANDLE file, const std::filesystem::path& path) {
    const HANDLE named = ::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    const bool same = ::GetFileInformationByHandle(file, &a) != 0 &&
                      ::GetFileInformationByHandle(named, &b) != 0 &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    ::CloseHandle(named);
    return same;
}

// The writer that holds the file's lock and still finds it under its name moves it aside.
void move_aside_when_full(HANDLE file, const std::filesystem::path& path, std::uintmax_t limit,
                          const std::filesystem::path& older) {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) == 0 || static_cast<std::uintmax_t>(size.QuadPart) < limit) {
        return;
    }
    OVERLAPPED whole{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
        return;
    }
    if (same_file(file, path)) {
        ::MoveFileExW(path.c_str(), older.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    ::UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
}

} // namespace

bool append_whole(const std::filesystem::path& path, std::string_view text, std::uintmax_t limit,
                  const std::filesystem::path& older) {
    HANDLE file = open_for_append(path);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    move_aside_when_full(file, path, limit, older);
    if (!same_file(file, path)) {
        ::CloseHandle(file);
        file = open_for_append(path);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
    }
    DWORD written = 0;
    const bool wrote =
        text.size() <= MAXDWORD &&
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
        written == text.size();
    return ::CloseHandle(file) != 0 && wrote;
}

} // namespace telmaris::platform
