#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// A loopback HTTP server for the harnesses of the readers of network answers: it accepts one
// connection at a time, reads the request up to the end of its headers and body (or until the client
// stops sending), sends the whole answer set last (status line, headers and body, as they stand) and
// closes. It runs for the rest of the process.
class LoopbackServer {
public:
    static LoopbackServer& shared() {
        static LoopbackServer* server = new LoopbackServer();
        return *server;
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void setAnswer(std::string answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    LoopbackServer() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 16) != 0)
            std::abort();
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        std::thread([this, listener] { serve(listener); }).detach();
    }

    void serve(int listener) {
        for (;;) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) continue;
            timeval wait{0, 200000};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string request;
            char buffer[4096];
            for (;;) {
                const std::size_t headersEnd = request.find("\r\n\r\n");
                if (headersEnd != std::string::npos) {
                    const std::size_t length = request.find("Content-Length: ");
                    const std::size_t bodyBytes =
                        length == std::string::npos ? 0 : std::strtoul(request.c_str() + length + 16, nullptr, 10);
                    if (request.size() >= headersEnd + 4 + bodyBytes) break;
                }
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answer = answer_;
            }
            std::size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t put = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0) break;
                sent += static_cast<std::size_t>(put);
            }
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
    }

    std::mutex mutex_;
    std::string answer_;
    int port_ = 0;
};
