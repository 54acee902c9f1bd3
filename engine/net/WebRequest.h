#pragma once

#include "engine/net/WebReply.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brisk {

enum class WebMethod { Get, Post, Put, Delete };

// One HTTP request for WebClient. Only the URL given here is ever contacted: no proxy from the
// environment, no redirects followed, http and https only.
struct WebRequest {
    WebMethod method = WebMethod::Get;
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::vector<std::uint8_t> body;    // sent as it is (no terminator added)
    std::string tag;                   // handed back in the reply
    // Runs on the frame (GL) thread, at the start of the frame after the answer came.
    std::function<void(const WebReply&)> onReply;
};

}  // namespace brisk
