#pragma once

#include <windows.h>

namespace telmaris::platform {

/// A Windows handle, closed when it goes; null and INVALID_HANDLE_VALUE hold none.
class handle_guard {
public:
    explicit handle_guard(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    handle_guard(const handle_guard&) = delete;
    handle_guard& operator=(const handle_guard&) = delete;
    ~handle_guard() { close(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    /// False when the system would not close it, as when what it held back could not be written.
    bool close() {
        const bool closed = !valid() || ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

} // namespace telmaris::platform
