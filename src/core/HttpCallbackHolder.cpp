/*
 * Turns one web reply into a single call of either the success or the failure function, and drops
 * both functions afterwards.
 */
#include "core/HttpCallbackHolder.h"

#include "engine/net/WebClient.h"
#include "engine/net/WebReply.h"

HttpCallbackHolder::HttpCallbackHolder(Success success, Failure failure)
    : m_success(std::move(success)), m_failure(std::move(failure)) {}

void HttpCallbackHolder::responseCallback(brisk::WebClient*, const brisk::WebReply* response) {
    if (m_delivered) return;
    m_delivered = true;
    // Moved into locals so that whatever the functions captured is released when this call ends,
    // even if the holder lives longer.
    Success success = std::move(m_success);
    Failure failure = std::move(m_failure);
    auto fail = [&failure](int code, const char* text) {
        if (failure) failure(code, text);
    };
    if (response == nullptr) {
        fail(0, kNoResponse);
    } else if (response->statusCode == 0) {
        fail(0, response->errorText.c_str());
    } else if (response->statusCode == 404 || response->body.empty()) {
        fail(0, kNoResponse);
    } else if (success) {
        // The text passed on is valid only during the callback.
        const std::string body = response->bodyText();
        success(static_cast<int>(response->statusCode), body.c_str());
    }
}
