#include "platform/http_post.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>
#include <string>

namespace telmaris::platform {
namespace {

// libcurl and the TLS, Kerberos and LDAP libraries it pulls in cost a start of Config or Monitor
// several milliseconds to load and set up; they are loaded when a report is first sent.
struct curl_library {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    std::string error; ///< why it could not be loaded; empty once it is
};

template <typename Function> bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

curl_library load_curl() {
    curl_library curl;
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        curl.error = std::string("libcurl could not be loaded: ") + ::dlerror();
        return curl;
    }
    if (!find(library, "curl_global_init", curl.global_init) ||
        !find(library, "curl_easy_init", curl.easy_init) ||
        !find(library, "curl_easy_cleanup", curl.easy_cleanup) ||
        !find(library, "curl_easy_setopt", curl.easy_setopt) ||
        !find(library, "curl_easy_perform", curl.easy_perform) ||
        !find(library, "curl_easy_getinfo", curl.easy_getinfo) ||
        !find(library, "curl_easy_strerror", curl.easy_strerror) ||
        !find(library, "curl_slist_append", curl.slist_append) ||
        !find(library, "curl_slist_free_all", curl.slist_free_all)) {
        curl.error = "libcurl lacks a function it should have";
        return curl;
    }
    curl.global_init(CURL_GLOBAL_DEFAULT);
    return curl;
}

// Loaded once and kept for the program's life.
const curl_library& curl_functions() {
    static const curl_library curl = load_curl();
    return curl;
}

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
    const curl_library& lib = curl_functions();
    if (!lib.error.empty()) {
        return {http_failure::other, 0, {}, lib.error};
    }
    http_answer answer;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(lib.easy_init(),
                                                                   lib.easy_cleanup);
    if (!curl) {
        return {http_failure::other, 0, {}, "libcurl could not start"};
    }
    curl_slist* headers = lib.slist_append(nullptr, "Content-Type: text/plain; charset=utf-8");
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(
        headers, lib.slist_free_all);
    CURL* handle = curl.get();
    lib.easy_setopt(handle, CURLOPT_URL, url.c_str());
    lib.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
    lib.easy_setopt(handle, CURLOPT_USERAGENT, "Telmaris");
    lib.easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    lib.easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    lib.easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    lib.easy_setopt(handle, CURLOPT_HEADERFUNCTION, read_header);
    lib.easy_setopt(handle, CURLOPT_HEADERDATA, &answer);
    lib.easy_setopt(handle, CURLOPT_WRITEFUNCTION, drop_body);
    lib.easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watch_cancel);
    lib.easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    const CURLcode code = lib.easy_perform(handle);
    if (code != CURLE_OK) {
        return {failure_of(code), 0, {}, lib.easy_strerror(code)};
    }
    long status = 0;
    lib.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
    return answer;
}

} // namespace telmaris::platform
