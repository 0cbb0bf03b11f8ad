#include "platform/http_post.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace telmaris::platform {
namespace {

// Reads the reason phrase from the status line; a later status line (after a 100 Continue) wins.
std::size_t read_header(char* data, std::size_t size, std::size_t count, void* answer_pointer) {
    auto& answer = *static_cast<http_answer*>(answer_pointer);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        const std::size_t code = line.find(' ');
        const std::size_t phrase = code == std::string_view::npos ? code : line.find(' ', code + 1);
        answer.status_text.clear();
        if (phrase != std::string_view::npos) {
            std::string_view text = line.substr(phrase + 1);
            while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
                text.remove_suffix(1);
            }
            answer.status_text = std::string(text);
        }
    }
    return size * count;
}

std::size_t drop_body(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

int watch_cancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return cancel != nullptr && static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

http_failure failure_of(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return http_failure::bad_address;
    case CURLE_COULDNT_RESOLVE_HOST:
        return http_failure::host_not_found;
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return http_failure::refused;
    case CURLE_OPERATION_TIMEDOUT:
        return http_failure::timed_out;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return http_failure::secure_channel;
    case CURLE_ABORTED_BY_CALLBACK:
        return http_failure::cancelled;
    default:
        return http_failure::other;
    }
}

} // namespace

http_answer post_text(const std::string& url, std::string_view body, std::chrono::seconds timeout,
                      const std::atomic<bool>* cancel) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    http_answer answer;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl) {
        return {http_failure::other, 0, {}, "libcurl could not start"};
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(
        headers, curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Telmaris");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, read_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &answer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, drop_body);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watch_cancel);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        return {failure_of(code), 0, {}, curl_easy_strerror(code)};
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    return answer;
}

} // namespace telmaris::platform
