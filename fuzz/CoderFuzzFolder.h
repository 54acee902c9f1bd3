#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/DataCoder.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

// One writable folder per fuzzing process, set before the coder service is created, removed at exit.
inline DataCoder* coderInFuzzFolder() {
    static DataCoder* coder = [] {
        brisk::setLogToStderr(false);
        const char* shm = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        static std::string pattern = std::string(shm) + "/coder_fuzz_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        brisk::Files::shared().setWritablePath(pattern + "/");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(pattern, ignored);
        });
        return DataCoder::getInstance();
    }();
    return coder;
}

inline void writeFileOrDie(const std::string& path, const void* data, std::size_t size) {
    if (!brisk::Files::shared().writeBytes(path, data, size)) std::abort();
}
