#pragma once

#include <cstdlib>
#include <string>

#include "FuzzFolder.h"

#include "core/DataCoder.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

// The process's fuzz folder as the writable folder, set before the coder service is created.
inline DataCoder* coderInFuzzFolder() {
    static DataCoder* coder = [] {
        brisk::Files::shared().setWritablePath(fuzzFolder());
        return DataCoder::getInstance();
    }();
    return coder;
}

inline void writeFileOrDie(const std::string& path, const void* data, std::size_t size) {
    if (!brisk::Files::shared().writeBytes(path, data, size)) std::abort();
}
