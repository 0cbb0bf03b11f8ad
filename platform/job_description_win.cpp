#include "platform/job_description.h"

#include <string>
#include <windows.h>

namespace telmaris::platform {

// Held means open: the holder's handle shares reading, writing and deletion, so the description
// can be read and its runner can delete it, but nobody can open it exclusively meanwhile.
std::unique_ptr<held_description> held_description::create(const std::filesystem::path& path,
                                                           std::string_view text,
                                                           folder_flush /*flush*/) {
    // Written and flushed under a name of its own, the description appears whole and held; the
    // move is written through, so there is no folder flush to defer.
    const std::wstring fresh = path.wstring() + L".new";
    const HANDLE file = ::CreateFileW(fresh.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    DWORD written = 0;
    if (::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0 ||
        written != text.size() || ::FlushFileBuffers(file) == 0 ||
        ::MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
        ::CloseHandle(file);
        ::DeleteFileW(fresh.c_str());
        return nullptr;
    }
    return std::unique_ptr<held_description>(
        new held_description(reinterpret_cast<std::intptr_t>(file)));
}

// Sharing only deletion, the handle can be had only when nobody holds the description, and
// keeps a runner that comes late from opening it.
std::unique_ptr<held_description>
held_description::take_abandoned(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::unique_ptr<held_description>(
        new held_description(reinterpret_cast<std::intptr_t>(file)));
}

held_description::~held_description() {
    ::CloseHandle(reinterpret_cast<HANDLE>(native_));
}

bool description_is_held(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    }
    ::CloseHandle(file);
    return false;
}

} // namespace telmaris::platform
