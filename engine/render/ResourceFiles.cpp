/*
 * Passes the render layer's file requests straight to the shared Files object and hands its
 * results back unchanged, keeping no state.
 */
#include "engine/render/ResourceFiles.h"

#include "engine/platform/Files.h"

namespace brisk {

std::string resolveResourcePath(const std::string& nameOrPath) { return Files::shared().fullPathFor(nameOrPath); }

bool readResourceBytes(const std::string& nameOrPath, std::vector<std::uint8_t>& out) {
    return Files::shared().readBytes(nameOrPath, out);
}

// Returns text alone, with no success flag; callers that must detect a failed read need
// `readResourceBytes`.
std::string readResourceText(const std::string& nameOrPath) { return Files::shared().readText(nameOrPath); }

bool writeResourceBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return Files::shared().writeBytes(path, bytes.data(), bytes.size());
}

}  // namespace brisk
