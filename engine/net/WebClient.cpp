#include "engine/net/WebClient.h"

#include "engine/base/FrameQueue.h"
#include "engine/base/Log.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <string>

namespace brisk {

namespace {

// One request under way on the client thread.
struct Transfer {
    WebRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<std::uint8_t> received;
    bool tooLarge = false;
    bool headersEnded = false;  // the empty line that closes the last answer's headers came
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (headers != nullptr) curl_slist_free_all(headers);
    }
};

constexpr long kPollMilliseconds = 1000;

size_t receive(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->received.size() + bytes > WebClient::kMaxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    transfer->received.insert(transfer->received.end(), data, data + bytes);
    return bytes;
}

// Notes whether the headers of the answer came to their closing empty line. A header line with a zero
// byte is where curl stops reading an answer, and it then takes what came so far (no length, no body)
// for a whole answer: such an answer never closes its headers. A status line (an interim answer before
// the last) opens a new set.
size_t receiveHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const std::string line(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) transfer->headersEnded = false;
    if (line == "\r\n" || line == "\n") transfer->headersEnded = true;
    return bytes;
}

bool hasWebScheme(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

WebClient& WebClient::shared() {
    static WebClient* client = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new WebClient();  // lives to the end of the process; shutdown() stops its thread
    }();
    return *client;
}

WebClient::WebClient() = default;

WebClient::~WebClient() { shutdown(); }

void WebClient::setConnectTimeoutSeconds(int seconds) {
    if (seconds < kMinimumTimeoutSeconds) {
        BRISK_LOG_WARN("WebClient: connect time-out %d s raised to %d s", seconds, kMinimumTimeoutSeconds);
        seconds = kMinimumTimeoutSeconds;
    }
    connectTimeout_.store(seconds);
}

void WebClient::setReadTimeoutSeconds(int seconds) {
    if (seconds < kMinimumTimeoutSeconds) {
        BRISK_LOG_WARN("WebClient: read time-out %d s raised to %d s", seconds, kMinimumTimeoutSeconds);
        seconds = kMinimumTimeoutSeconds;
    }
    readTimeout_.store(seconds);
}

void WebClient::send(WebRequest request) {
    ++pending_;
    if (!hasWebScheme(request.url)) {
        BRISK_LOG_WARN("WebClient: not sending to '%s': only http and https URLs are allowed", request.url.c_str());
        WebReply reply;
        reply.errorText = "unsupported URL";
        answer(request, std::move(reply));
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(request));
    if (!thread_.joinable()) startThreadLocked();
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void WebClient::startThreadLocked() {
    multi_ = curl_multi_init();
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void WebClient::shutdown() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
        worker = std::move(thread_);
    }
    worker.join();
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ -= queued_.size();
    queued_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
}

void WebClient::answer(WebRequest& request, WebReply reply) {
    reply.tag = request.tag;
    reply.url = request.url;
    auto shared = std::make_shared<WebReply>(std::move(reply));
    // The job becomes the callback's only owner: a copy kept here could be the last one (when the
    // frame thread has run the job by then) and free what the callback holds on this thread.
    FrameQueue::shared().post([this, shared, callback = std::move(request.onReply)] {
        --pending_;
        if (callback) callback(*shared);
    });
}

void WebClient::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> active;
    for (;;) {
        std::vector<WebRequest> incoming;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            incoming.swap(queued_);
        }
        for (WebRequest& request : incoming) {
            auto transfer = std::make_unique<Transfer>();
            transfer->request = std::move(request);
            CURL* easy = curl_easy_init();
            if (easy == nullptr) {
                WebReply reply;
                reply.errorText = "could not start the request";
                answer(transfer->request, std::move(reply));
                continue;
            }
            transfer->easy = easy;
            const WebRequest& r = transfer->request;
            curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
            curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            // Only the caller's address: no proxy taken from the environment, no redirects.
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout_.load()));
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(readTimeout_.load()));
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &receive);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &receiveHeader);
            curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
            switch (r.method) {
                case WebMethod::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
                case WebMethod::Post: curl_easy_setopt(easy, CURLOPT_POST, 1L); break;
                case WebMethod::Put: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT"); break;
                case WebMethod::Delete: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
            }
            if (r.method != WebMethod::Get && (r.method != WebMethod::Delete || !r.body.empty())) {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.empty() ? "" : reinterpret_cast<const char*>(r.body.data()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            }
            for (const std::string& header : r.headers) transfer->headers = curl_slist_append(transfer->headers, header.c_str());
            transfer->headers = curl_slist_append(transfer->headers, "Expect:");  // no 100-continue round trip
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
            curl_multi_add_handle(multi, easy);
            active.push_back(std::move(transfer));
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
            const CURLcode result = message->data.result;
            WebReply reply;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &reply.statusCode);
            reply.body = std::move(transfer->received);
            if (transfer->tooLarge) {
                reply.errorText = "answer larger than " + std::to_string(kMaxBodyBytes) + " bytes";
            } else if (result != CURLE_OK) {
                reply.errorText = transfer->error[0] != '\0' ? transfer->error : curl_easy_strerror(result);
            } else if (!transfer->headersEnded) {
                reply.errorText = "answer whose headers never ended";
            } else if (reply.statusCode < 200 || reply.statusCode > 299) {
                reply.errorText = "HTTP status " + std::to_string(reply.statusCode);
            }
            // A transfer that broke after the status line (a time-out, a reset, an answer over the cap,
            // headers that never ended) brought no answer, only the start of one: its status does not stand.
            if (transfer->tooLarge || result != CURLE_OK || !transfer->headersEnded) reply.statusCode = 0;
            reply.succeeded = reply.errorText.empty();
            curl_multi_remove_handle(multi, transfer->easy);
            answer(transfer->request, std::move(reply));
            for (auto it = active.begin(); it != active.end(); ++it) {
                if (it->get() == transfer) {
                    active.erase(it);
                    break;
                }
            }
        }
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    for (auto& transfer : active) curl_multi_remove_handle(multi, transfer->easy);
    pending_ -= active.size();
}

}  // namespace brisk
