#include "file_lock.h"

#include <thread>
#include <windows.h>

namespace telmaris::platform {

lock_attempt file_lock::acquire(const std::filesystem::path& lock_file,
                                std::chrono::milliseconds timeout) {
    const HANDLE file = ::CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {lock_attempt::outcome::no_lock_file, nullptr};
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Zeroed, it sets the range's start at byte 0; with both length halves at MAXDWORD the
        // range covers the file. It may reach past the end, so an empty lock file works too.
        OVERLAPPED whole_file{};
        if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, &whole_file)) {
            return {lock_attempt::outcome::held, std::unique_ptr<file_lock>(new file_lock(
                                                     reinterpret_cast<std::intptr_t>(file)))};
        }
        const bool held_elsewhere = ::GetLastError() == ERROR_LOCK_VIOLATION;
        // Checked after a try, so a timeout of zero still makes one attempt.
        if (!held_elsewhere || std::chrono::steady_clock::now() >= deadline) {
            ::CloseHandle(file);
            return {held_elsewhere ? lock_attempt::outcome::busy
                                   : lock_attempt::outcome::no_lock_file,
                    nullptr};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool file_lock::held_elsewhere(const std::filesystem::path& lock_file) {
    const HANDLE file = ::CreateFileW(lock_file.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    OVERLAPPED whole_file{};
    const bool held =
        !::LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole_file) &&
        ::GetLastError() == ERROR_LOCK_VIOLATION;
    ::CloseHandle(file);
    return held;
}

// Closing the handle releases the lock.
file_lock::~file_lock() {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

} // namespace telmaris::platform
