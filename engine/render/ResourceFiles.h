#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brisk {

// How the render layer reaches files: names resolve through the engine's search paths, absolute paths
// are used as they are.
std::string resolveResourcePath(const std::string& nameOrPath);
bool readResourceBytes(const std::string& nameOrPath, std::vector<std::uint8_t>& out);
std::string readResourceText(const std::string& nameOrPath);
bool writeResourceBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace brisk
