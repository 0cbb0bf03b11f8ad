#include "platform/http_post.h"
#include "platform/wide_text_win.h"

#include <memory>
#include <windows.h>
#include <winhttp.h>

namespace telmaris::platform {
namespace {

struct internet_closer {
    void operator()(HINTERNET handle) const { ::WinHttpCloseHandle(handle); }
};
using internet_handle = std::unique_ptr<void, internet_closer>;

http_failure failure_of(DWORD error) {
    switch (error) {
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
        return http_failure::bad_address;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return http_failure::host_not_found;
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return http_failure::refused;
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT: // Wine's, for the same
        return http_failure::timed_out;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        return http_failure::secure_channel;
    default:
        return http_failure::other;
    }
}

http_answer failed(DWORD error) {
    return {failure_of(error), 0, {}, "WinHTTP error " + std::to_string(error)};
}

std::wstring header_text(HINTERNET request, DWORD which) {
    DWORD size = 0;
    ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                          WINHTTP_NO_HEADER_INDEX);
    if (size == 0) {
        return {};
    }
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                               WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load();
}

} // namespace

// Synchronous WinHTTP: each step (resolve, connect, send, receive) is given the whole timeout,
// and a cancel is seen between steps.
http_answer post_text(const std::string& url, std::string_view body, std::chrono::seconds timeout,
                      const std::atomic<bool>* cancel) {
    const std::wstring wide_url = widen(url, CP_UTF8);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        return {http_failure::bad_address, 0, {}, "not an http or https address"};
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) {
        path = L"/";
    }
    const internet_handle session(::WinHttpOpen(L"Telmaris", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                                WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        return failed(::GetLastError());
    }
    const int ms = static_cast<int>(std::chrono::milliseconds(timeout).count());
    ::WinHttpSetTimeouts(session.get(), ms, ms, ms, ms);
    const internet_handle connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) {
        return failed(::GetLastError());
    }
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    const internet_handle request(::WinHttpOpenRequest(connection.get(), L"POST", path.c_str(),
                                                       nullptr, WINHTTP_NO_REFERER,
                                                       WINHTTP_DEFAULT_ACCEPT_TYPES, secure));
    if (!request) {
        return failed(::GetLastError());
    }
    // Set on the request too: the session's own are not always handed down to it.
    ::WinHttpSetTimeouts(request.get(), ms, ms, ms, ms);
    DWORD response_wait = static_cast<DWORD>(ms);
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_wait,
                       sizeof(response_wait));
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                       sizeof(no_redirects));
    if (cancelled(cancel)) {
        return {http_failure::cancelled, 0, {}, "cancelled"};
    }
    const wchar_t* headers = L"Content-Type: text/plain; charset=utf-8\r\n";
    const auto size = static_cast<DWORD>(body.size());
    if (!::WinHttpSendRequest(request.get(), headers, static_cast<DWORD>(-1L),
                              const_cast<char*>(body.data()), size, size, 0) ||
        !::WinHttpReceiveResponse(request.get(), nullptr)) {
        return failed(::GetLastError());
    }
    if (cancelled(cancel)) {
        return {http_failure::cancelled, 0, {}, "cancelled"};
    }
    DWORD status = 0;
    DWORD status_size = sizeof(status);
    ::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                          WINHTTP_NO_HEADER_INDEX);
    return {http_failure::none,
            static_cast<int>(status),
            narrow(header_text(request.get(), WINHTTP_QUERY_STATUS_TEXT), CP_UTF8),
            {}};
}

} // namespace telmaris::platform
