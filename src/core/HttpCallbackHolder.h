#pragma once

#include <functional>
#include <string>

namespace brisk {
class WebClient;
struct WebReply;
}  // namespace brisk

// The two answer functions of one request of `HttpSender`, delivered once on the GL thread. The request's
// reply callback owns the holder, so it goes away with the request whether or not an answer came.
class HttpCallbackHolder {
public:
    using Success = std::function<void(int status, const char* body)>;
    using Failure = std::function<void(int code, const char* error)>;

    static constexpr const char* kNoResponse = "no response";

    HttpCallbackHolder(Success success, Failure failure);

    // A reply that came with no HTTP answer (refused, timed out, a bad address) is a failed transfer and
    // gives its status (0) and the client's error text; a 404 or an empty body gives 0 and "no response";
    // any other answer reaches the success function with its status and body. Later calls do nothing.
    void responseCallback(brisk::WebClient* client, const brisk::WebReply* response);

private:
    Success m_success;
    Failure m_failure;
    bool m_delivered = false;
};
