#pragma once

#include "engine/net/WebRequest.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace brisk {

// The engine's HTTP client: requests go out on one client thread (libcurl, several at once), and every
// reply is handed to the frame thread through FrameQueue, so callbacks run on the GL thread at the start
// of the next frame. Time-outs are process-wide, in whole seconds, and apply to requests sent after the
// change: the connect time-out bounds making the connection, the read time-out how long the answer may
// stall (no byte arriving) once it is under way.
class WebClient {
public:
    static constexpr int kDefaultConnectTimeoutSeconds = 30;
    static constexpr int kDefaultReadTimeoutSeconds = 60;
    static constexpr int kMinimumTimeoutSeconds = 1;
    // An answer larger than this is cut off and reported as a failure.
    static constexpr std::size_t kMaxBodyBytes = 64u * 1024u * 1024u;

    static WebClient& shared();

    // Queues a request; the client thread starts on first use. A request with an empty URL or a scheme
    // other than http/https is not sent and fails at the next frame.
    void send(WebRequest request);

    // Values below one second are raised to one (with a log line): a request never waits forever.
    void setConnectTimeoutSeconds(int seconds);
    int connectTimeoutSeconds() const { return connectTimeout_.load(); }
    void setReadTimeoutSeconds(int seconds);
    int readTimeoutSeconds() const { return readTimeout_.load(); }

    // Requests queued or under way that have not been answered yet.
    std::size_t pendingCount() const { return pending_.load(); }

    // Stops the client thread. Requests not answered yet are dropped: their callbacks never run. A later
    // send starts the thread again.
    void shutdown();

    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

private:
    WebClient();
    void startThreadLocked();
    void run();
    void answer(WebRequest& request, WebReply reply);

    std::mutex mutex_;
    std::vector<WebRequest> queued_;
    bool stopping_ = false;
    std::thread thread_;
    void* multi_ = nullptr;  // CURLM*, made with the thread and cleaned up after it
    std::atomic<int> connectTimeout_{kDefaultConnectTimeoutSeconds};
    std::atomic<int> readTimeout_{kDefaultReadTimeoutSeconds};
    std::atomic<std::size_t> pending_{0};
};

}  // namespace brisk
