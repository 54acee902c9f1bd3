#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brisk {

// The answer to a WebRequest.
struct WebReply {
    bool succeeded = false;          // an answer with a 2xx status came; a 404 with a body is a failure
    // The HTTP status; 0 when no whole answer came (refused, timed out, bad URL, or a transfer that broke
    // off after the status line: a time-out, a reset, an answer over the size cap, headers that never
    // ended).
    long statusCode = 0;
    std::string errorText;           // why it failed ("" on success)
    std::vector<std::uint8_t> body;  // the answer's body, also for failures that have one
    std::string tag;                 // the request's tag
    std::string url;                 // the request's URL

    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

}  // namespace brisk
