#include "engine/render/ResourceFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace brisk {

std::string resolveResourcePath(const std::string& nameOrPath) {
    std::error_code error;
    if (nameOrPath.empty() || !std::filesystem::exists(nameOrPath, error)) return {};
    return std::filesystem::absolute(nameOrPath, error).lexically_normal().string();
}

bool readResourceBytes(const std::string& nameOrPath, std::vector<std::uint8_t>& out) {
    std::string path = resolveResourcePath(nameOrPath);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string readResourceText(const std::string& nameOrPath) {
    std::vector<std::uint8_t> bytes;
    if (!readResourceBytes(nameOrPath, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

bool writeResourceBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace brisk
