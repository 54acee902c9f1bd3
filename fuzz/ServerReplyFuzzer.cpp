// Feeds arbitrary replies to the game-server and web-time requests through a real loopback server that
// answers every request with the input. The first byte picks the request (server request, server time,
// game setting, web time through the utility clock) and the reply's status, and whether the transfer
// breaks off before the body it announced; the rest is the body. A reply whose transfer broke never
// counts as an answer, a web time taken is sane, and every request is answered exactly once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzFolder.h"
#include "core/GameUtils.h"
#include "core/HttpSender.h"
#include "engine/base/DrainPool.h"
#include "engine/base/FrameQueue.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Stage.h"

namespace {

std::mutex replyLock;
std::string reply;  // the whole HTTP answer the server sends next

// Accepts one connection at a time, reads the request up to the end of its headers and body (or until
// the client stops sending), answers with `reply` and closes.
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
                const std::size_t bodyBytes = length == std::string::npos ? 0 : std::strtoul(request.c_str() + length + 16, nullptr, 10);
                if (request.size() >= headersEnd + 4 + bodyBytes) break;
            }
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        std::string answer;
        {
            std::lock_guard<std::mutex> lock(replyLock);
            answer = reply;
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

int startServer() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0)
        std::abort();
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread(serve, listener).detach();
    return ntohs(address.sin_port);
}

constexpr int kStatuses[] = {200, 200, 201, 204, 206, 301, 404, 500};

// Runs frames until `done` holds; a request that is never answered is a finding (a hang).
void runUntil(const std::atomic<bool>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done.load()) {
        if (std::chrono::steady_clock::now() > end) std::abort();
        brisk::Stage::shared().runFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    brisk::FrameQueue::shared().setFrameThread(std::this_thread::get_id());
    const std::string root = "http://127.0.0.1:" + std::to_string(startServer());
    brisk::Settings::shared().setString(HttpSender::kGameServerHostSetting, root + "/");
    brisk::Settings::shared().setString(HttpSender::kWebTimeHostSetting, root);
    HttpSender::getInstance()->setServerURL(root + "/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int request = data[0] & 3;
    const int status = kStatuses[(data[0] >> 2) & 7];
    const bool cut = (data[0] & 0x20) != 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        std::lock_guard<std::mutex> lock(replyLock);
        reply = "HTTP/1.1 " + std::to_string(status) + " Fuzz\r\nContent-Length: " +
                std::to_string(body.size() + (cut ? 16 : 0)) + "\r\nConnection: close\r\n\r\n" + body;
    }

    HttpSender* sender = HttpSender::getInstance();
    std::atomic<bool> done{false};
    int answers = 0;
    switch (request) {
        case 0:
            sender->sendServerRequest(
                "fuzz.json", "a=1",
                [&](const rapidjson::Value* answer, const std::string&) {
                    ++answers;
                    if (cut && answer != nullptr) std::abort();
                    done = true;
                },
                1.0f);
            break;
        case 1:
            sender->checkServerTime(
                [&](std::uint64_t time) {
                    ++answers;
                    if (cut && time != 0) std::abort();
                    done = true;
                },
                1.0f);
            break;
        case 2:
            sender->sendServerRequestForGameSetting(
                "fuzz",
                [&](const char* custom, const std::string&) {
                    ++answers;
                    if (cut && custom != nullptr) std::abort();
                    done = true;
                },
                1.0f);
            break;
        default:
            GameUtils::destroyInstance();
            GameUtils::getInstance()->refreshWebTime(
                [&](std::int64_t time) {
                    ++answers;
                    if (time != 0 && (cut || !GameUtils::isSaneWebTime(time))) std::abort();
                    if (time != 0 && GameUtils::getInstance()->getWebTime() == 0) std::abort();
                    done = true;
                },
                1.0f);
            break;
    }
    runUntil(done);
    brisk::Stage::shared().runFrame();
    if (answers != 1) std::abort();
    brisk::DrainPool::current().drain();
    return 0;
}
