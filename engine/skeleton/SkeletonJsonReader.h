#pragma once

#include <memory>
#include <string>

#include "engine/skeleton/AttachmentMaker.h"
#include "engine/skeleton/SkeletonData.h"

namespace brisk {

// Reads the JSON skeleton format: bones, slots, skins with region, mesh and linked-mesh attachments, and
// animations with bone rotate, translate and scale keys (other channels are skipped).
class SkeletonJsonReader {
public:
    explicit SkeletonJsonReader(const AttachmentMaker& maker) : maker_(maker) {}

    // Null (and a log line, the reason also in `error()`) when the file is missing or malformed.
    std::unique_ptr<SkeletonData> readFile(const std::string& path);
    std::unique_ptr<SkeletonData> readText(const std::string& text);
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<SkeletonData> fail(const std::string& why);

    const AttachmentMaker& maker_;
    std::string error_;
};

}  // namespace brisk
