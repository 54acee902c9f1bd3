#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brisk {

// The answer to a WebRequest.
struct WebReply {
    bool succeeded = false;          // an answer with a 2xx status came; a 404 with a body is a failure
    long statusCode = 0;             // the HTTP status; 0 when no answer came (refused, timed out, bad URL)
    std::string errorText;           // why it failed ("" on success)
    std::vector<std::uint8_t> body;  // the answer's body, also for failures that have one
    std::string tag;                 // the request's tag
    std::string url;                 // the request's URL

    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

}  // namespace brisk
