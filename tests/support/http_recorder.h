/*
 * Listens on a loopback port the system picks and serves HTTP on a thread of its own, which starts
 * with the object and ends with it. That thread takes one connection at a time: it reads the
 * request by its Content-Length, stores it, waits out the delay and sends the same reply to every
 * request. Tests read copies of the stored list from their own thread, so a mutex guards it and a
 * condition variable tells of each addition. The destructor sets the stop flag, then connects to
 * its own port to get the thread out of its wait.
 */
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 for the tests of reports: it records each request and answers
// each with one status line, after a delay when asked to.
namespace telmaris::test {

struct recorded_request {
    std::string method;
    std::string path;
    std::string content_type;
    std::string body;
};

class http_recorder {
public:
    explicit http_recorder(std::string status_line = "200 OK",
                           std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : status_line_(std::move(status_line)), delay_(delay) {
#ifdef _WIN32
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        // The bind asked for port 0, which lets the system choose a free one, so the real number
        // is known only after getsockname.
        port_ = ntohs(address.sin_port);
        ::listen(listener_, 16);
        thread_ = std::thread([this] { serve(); });
    }
    http_recorder(const http_recorder&) = delete;
    http_recorder& operator=(const http_recorder&) = delete;
    ~http_recorder() {
        // Set before the connection below, because serve looks at the flag only once accept has
        // returned. The listener is closed after the join, as the thread uses it until then.
        stopping_ = true;
        // A connection of our own wakes the accept.
        close_socket(connect_to(port_));
        thread_.join();
        close_socket(listener_);
    }

    int port() const {
        return port_;
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::vector<recorded_request> requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    /// Waits until `count` requests were recorded, or `wait` passed.
    std::vector<recorded_request> wait_for(std::size_t count, std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        // The condition is tested before any waiting, so requests recorded earlier count too. When
        // the time runs out, the list is returned as it stands, shorter than asked for.
        arrived_.wait_for(lock, wait, [&] { return requests_.size() >= count; });
        return requests_;
    }

private:
#ifdef _WIN32
    using socket_type = SOCKET;
    static void close_socket(socket_type s) {
        ::closesocket(s);
    }
#else
    using socket_type = int;
    static void close_socket(socket_type s) {
        ::close(s);
    }
#endif

    static socket_type connect_to(int port) {
        const socket_type s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return s;
    }

    // Gives the value of a header, or an empty string when there is none. `name` must be in lower
    // case, since only the head is lowered before the search.
    static std::string header(const std::string& head, const std::string& name) {
        std::string lower = head;
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        const std::size_t at = lower.find("\r\n" + name + ":");
        if (at == std::string::npos) {
            return {};
        }
        // Skips the line end, the name and the colon: 2 + name + 1 characters. Lowering keeps the
        // length, so the position also fits `head`, whose value keeps its case.
        std::size_t begin = at + name.size() + 3;
        while (begin < head.size() && head[begin] == ' ') {
            ++begin;
        }
        return head.substr(begin, head.find("\r\n", begin) - begin);
    }

    void serve() {
        while (true) {
            const socket_type client = ::accept(listener_, nullptr, nullptr);
            if (stopping_) {
                close_socket(client);
                return;
            }
            answer(client);
            close_socket(client);
        }
    }

    void answer(socket_type client) {
        std::string text;
        char buffer[4096];
        std::size_t head_end = std::string::npos;
        std::size_t length = 0;
        while (true) {
            const auto got = ::recv(client, buffer, static_cast<int>(sizeof buffer), 0);
            if (got <= 0) {
                // A connection that ends before its request is whole is neither recorded nor
                // answered.
                return;
            }
            text.append(buffer, static_cast<std::size_t>(got));
            if (head_end == std::string::npos &&
                (head_end = text.find("\r\n\r\n")) != std::string::npos) {
                // The leading zero makes a missing header read as 0 and leaves a number as it is:
                // "0" + "12" gives 12.
                length = std::stoul("0" + header(text.substr(0, head_end), "content-length"));
            }
            if (head_end != std::string::npos && text.size() >= head_end + 4 + length) {
                break;
            }
        }
        const std::string head = text.substr(0, head_end);
        recorded_request request;
        const std::size_t space = head.find(' ');
        request.method = head.substr(0, space);
        // For "POST /r HTTP/1.1" the spaces are at 4 and 7, so 7 - 4 - 1 = 2 characters are taken:
        // "/r".
        request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        request.content_type = header(head, "content-type");
        request.body = text.substr(head_end + 4, length);
        {
            // Recorded before the delay and the reply, so a test can see a request while its
            // sender still waits.
            const std::lock_guard lock(mutex_);
            requests_.push_back(std::move(request));
        }
        arrived_.notify_all();
        // In steps, so that a test ending early does not wait out the delay.
        const auto until = std::chrono::steady_clock::now() + delay_;
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The length of 2 is that of the body "OK"; the two must change together.
        const std::string reply =
            "HTTP/1.1 " + status_line_ + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
#ifdef _WIN32
        ::send(client, reply.data(), static_cast<int>(reply.size()), 0);
#else
        ::send(client, reply.data(), reply.size(), 0);
#endif
    }

    std::string status_line_;
    std::chrono::milliseconds delay_;
    socket_type listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<recorded_request> requests_;
    std::thread thread_;
};

} // namespace telmaris::test
