#include "append_file.h"
#include "handle_guard_win.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <windows.h>

namespace telmaris::platform {
namespace {

HANDLE open_for_append(const std::filesystem::path& path) {
    // Every writer lets the others write, and lets the file be renamed while it is open. Reading is
    // asked for only because a byte-range lock needs it; the handle still writes only at the end.
    return ::CreateFileW(path.c_str(), FILE_READ_DATA | FILE_APPEND_DATA | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A write at the end is not atomic everywhere (Wine reads the size, then writes there), so every
// writer, in any process, holds this byte of the file while it writes or moves the file aside. It
// lies far past any size the journal reaches, so no read or write of the text ever meets it.
OVERLAPPED mutex_byte() {
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    return at;
}

bool lock_mutex(HANDLE file) {
    OVERLAPPED at = mutex_byte();
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

void unlock_mutex(HANDLE file) {
    OVERLAPPED at = mutex_byte();
    ::UnlockFileEx(file, 0, 1, 0, &at);
}

bool same_file(HANDLE file, const std::filesystem::path& path) {
    const handle_guard named(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!named.valid()) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return ::GetFileInformationByHandle(file, &a) != 0 &&
           ::GetFileInformationByHandle(named.get(), &b) != 0 &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool write_whole(HANDLE file, std::string_view text) {
    if (text.size() > MAXDWORD) {
        return false;
    }
    DWORD written = 0;
    const BOOL wrote =
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return wrote != 0 && written == text.size();
}

// The text of the open file, read through its own handle at each offset.
std::string text_of(HANDLE file, std::uintmax_t size) {
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(done & 0xffffffffU);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(done) >> 32);
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
        DWORD got = 0;
        if (::ReadFile(file, text.data() + done, wanted, &got, &at) == 0 || got == 0) {
            break;
        }
        done += got;
    }
    text.resize(done);
    return text;
}

// The fresh file, made whole beside the full one, takes its name once that became `older`; a
// writer that made one between the two moves gets the text handed on after its line.
void start_fresh(const std::filesystem::path& path, std::string_view start) {
    std::filesystem::path fresh = path;
    fresh += L".turn";
    bool made = false;
    {
        const handle_guard file(::CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        made = file.valid() && write_whole(file.get(), start);
    }
    if (made && ::MoveFileExW(fresh.c_str(), path.c_str(), 0) != 0) {
        return;
    }
    ::DeleteFileW(fresh.c_str());
    const handle_guard file(open_for_append(path));
    if (file.valid() && lock_mutex(file.get())) {
        write_whole(file.get(), start);
        unlock_mutex(file.get());
    }
}

// With the mutex held and the file still under its name: whether it was full and became `older`.
bool moved_aside_when_full(HANDLE file, const std::filesystem::path& path, std::uintmax_t limit,
                           const std::filesystem::path& older, const carried_text& carried) {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) == 0 || static_cast<std::uintmax_t>(size.QuadPart) < limit) {
        return false;
    }
    const std::string start =
        carried ? carried(text_of(file, static_cast<std::uintmax_t>(size.QuadPart)))
                : std::string();
    if (::MoveFileExW(path.c_str(), older.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        return false;
    }
    if (!start.empty()) {
        start_fresh(path, start);
    }
    return true;
}

} // namespace

bool append_whole(const std::filesystem::path& path, std::string_view text, std::uintmax_t limit,
                  const std::filesystem::path& older, const carried_text& carried) {
    // A file moved aside before this writer held its mutex is left for the fresh one under the
    // name; after a few such races in a row the text goes where it is, whole all the same.
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        handle_guard file(open_for_append(path));
        if (!file.valid() || !lock_mutex(file.get())) {
            return false;
        }
        const bool here = attempt == attempts ||
                          (same_file(file.get(), path) &&
                           !moved_aside_when_full(file.get(), path, limit, older, carried));
        const bool wrote = here && write_whole(file.get(), text);
        unlock_mutex(file.get());
        if (here) {
            return file.close() && wrote;
        }
    }
}

} // namespace telmaris::platform
