/*
 * Stores the caller's function and runs it from a hidden window's procedure when the session ends,
 * so the thread that made the window must keep handling messages.
 */
#include "platform/system_end.h"

#include <utility>
#include <windows.h>

namespace telmaris::platform {
namespace {

// Shared through a static because the window procedure gets no state of its own.
std::function<void()>& session_end() {
    static std::function<void()> call;
    return call;
}

LRESULT CALLBACK hear_session_end(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_QUERYENDSESSION) {
        return TRUE;
    }
    if (message == WM_ENDSESSION) {
        // A FALSE `wparam` means the session is not ending after all, so nothing is called.
        if (wparam != FALSE && session_end()) {
            session_end()();
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

void watch_system_end(std::function<void()> at_session_end) {
    session_end() = std::move(at_session_end);
    WNDCLASSW kind{};
    kind.lpfnWndProc = hear_session_end;
    kind.hInstance = ::GetModuleHandleW(nullptr);
    kind.lpszClassName = L"TelmarisSessionEnd";
    ::RegisterClassW(&kind);
    // A top-level window, never shown: a message-only one hears no session end.
    ::CreateWindowExW(0, kind.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                      kind.hInstance, nullptr);
}

bool system_end_asked() {
    return false;
}

} // namespace telmaris::platform
