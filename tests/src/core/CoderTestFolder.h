#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DataCoder.h"
#include "engine/platform/Files.h"

namespace coretest {

// The coder service takes its user data folder from the writable path once, when it is created, so
// the test process gets one temporary writable folder before anything creates it.
// The folder is removed when the process ends.
inline const std::string& processWritableFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/game_tests_coder_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) return std::string("/tmp/");
        std::string path = std::string(made) + "/";
        if (brisk::Files::shared().writablePath().empty()) brisk::Files::shared().setWritablePath(path);
        // Kept outside the static string, which is destroyed before exit handlers registered
        // while it was being built.
        static char removeAtExit[sizeof pattern];
        std::memcpy(removeAtExit, made, sizeof pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return path;
    }();
    return folder;
}

inline std::vector<unsigned char> readRaw(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // A missing file reads as no bytes, which the callers' comparisons then report.
    if (!brisk::Files::shared().readBytes(path, bytes)) return {};
    return {bytes.begin(), bytes.end()};
}

inline void writeRaw(const std::string& path, const std::vector<unsigned char>& bytes) {
    ASSERT_TRUE(brisk::Files::shared().writeBytes(path, bytes.data(), bytes.size()));
}

// Each test starts with an empty user data folder.
class CoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        processWritableFolder();
        coder = DataCoder::getInstance();
        folder = coder->getUserDataPath();
        brisk::Files::shared().removeDirectory(folder);
        ASSERT_TRUE(brisk::Files::shared().createDirectory(folder));
    }

    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        brisk::Files::shared().listFolder(folder, names);
        return names;
    }

    std::string keyFile(const std::string& key) const { return folder + coder->encodeFileName(key); }
    std::string indexFile() const { return folder + coder->encodeFileName(DataCoder::kIndexKeyName); }
    std::string indexText() const {
        const std::vector<unsigned char> raw = readRaw(indexFile());
        return coder->deepDecodeString(std::string(raw.begin(), raw.end()));
    }
    // The bytes of a key file with the byte substitution undone.
    std::vector<unsigned char> decodedKeyFile(const std::string& key) const {
        std::vector<unsigned char> raw = readRaw(keyFile(key));
        for (unsigned char& b : raw) b = DataCoder::m_binDecodeKey[b];
        return raw;
    }
    void writeEncodedKeyFile(const std::string& key, std::vector<unsigned char> bytes) const {
        for (unsigned char& b : bytes) b = DataCoder::m_binEncodeKey[b];
        writeRaw(keyFile(key), bytes);
    }

    DataCoder* coder = nullptr;
    std::string folder;
};

}  // namespace coretest
