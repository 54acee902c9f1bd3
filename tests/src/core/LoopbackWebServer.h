#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/Stage.h"

namespace coretest {

// A loopback HTTP server for one test, on a port the system picks; HTTPS when given a certificate and its
// key. Every POST is recorded; its answer is the one set for its path (404 with a body when none is set).
// An answer may be held back until the test ends, beyond any read time-out.
class LoopbackWebServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool holdUntilStop = false;
        // More than the body: the answer announces this length, sends the body and breaks off.
        std::size_t announcedLength = 0;
    };
    struct Received {
        std::string path;
        std::string body;
    };

    LoopbackWebServer(const std::string& certificateFile = std::string(), const std::string& keyFile = std::string())
        : tls_(!certificateFile.empty()),
          server_(tls_ ? std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())
                       : std::make_unique<httplib::Server>()) {
        server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Answer answer{404, "nothing here", false, 0};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back({request.path, request.body});
                const auto found = answers_.find(request.path);
                if (found != answers_.end()) answer = found->second;
            }
            while (answer.holdUntilStop && !stopping_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            response.status = answer.status;
            if (answer.announcedLength > answer.body.size()) {
                const std::string sent = answer.body;
                response.set_content_provider(answer.announcedLength, "text/plain",
                                              [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                                  if (offset >= sent.size()) return false;  // the connection drops
                                                  sink.write(sent.data() + offset, sent.size() - offset);
                                                  return true;
                                              });
                return;
            }
            response.set_content(answer.body, "text/plain");
        });
        server_->set_keep_alive_max_count(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackWebServer() {
        stopping_ = true;
        server_->stop();
        thread_.join();
    }

    void answer(const std::string& path, int status, const std::string& body, bool holdUntilStop = false) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = {status, body, holdUntilStop, 0};
    }
    // An answer whose transfer breaks after `body`, short of the `announcedLength` it announced.
    void answerCut(const std::string& path, int status, const std::string& body, std::size_t announcedLength) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[path] = {status, body, false, announcedLength};
    }
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    std::string root() const { return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_); }

private:
    bool tls_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<Received> received_;
};

// A loopback port with nothing listening on it.
inline int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Runs real frames of the shared stage until `done` holds or the limit passes; returns `done()`.
inline bool runStageFramesUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        brisk::Stage::shared().runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace coretest
