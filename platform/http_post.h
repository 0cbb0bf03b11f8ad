#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

// A short text sent to a web address by POST, and what came back: how a run's report leaves the
// machine. libcurl on Linux, WinHTTP on Windows (no program started, so the address, a secret,
// is never on a command line another user can read).
namespace telmaris::platform {

enum class http_failure {
    none,           ///< an answer came; see its status
    bad_address,    ///< the address cannot be sent to
    host_not_found, ///< its name did not resolve
    refused,        ///< nothing listens there, or the connection was cut
    timed_out,      ///< no whole answer within the time given
    secure_channel, ///< the TLS handshake or the server's certificate failed
    cancelled,      ///< given up on request
    other,
};

struct http_answer {
    http_failure failure = http_failure::none;
    int status = 0;          ///< the HTTP status, when an answer came
    std::string status_text; ///< the status line's reason phrase ("OK"), when it had one
    std::string detail;      ///< the system's own words for a failure, in English
    bool succeeded() const {
        return failure == http_failure::none && status >= 200 && status < 300;
    }
};

/// POSTs `body` as UTF-8 text to `url`, following no redirect, giving up after `timeout` or as
/// soon as `cancel` (when given) turns true.
http_answer post_text(const std::string& url, std::string_view body, std::chrono::seconds timeout,
                      const std::atomic<bool>* cancel = nullptr);

} // namespace telmaris::platform
