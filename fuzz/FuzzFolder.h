#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

// One temporary folder per fuzzing process, made on first use (under /dev/shm when there is one: the
// harnesses write files at every input). It must go however the process ends, and a crash report or a
// time-out ends it by _exit or a signal, where no atexit handler runs: so a small watcher process is
// forked that blocks on a pipe whose only writer is the fuzzer. When the fuzzer is gone for any reason
// the pipe reads end-of-file and the watcher removes the folder. Also removed at a normal exit, first.
inline const std::string& fuzzFolder() {
    static const std::string folder = [] {
        brisk::setLogToStderr(false);
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/bucket_fuzz_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
        const pid_t watcher = ::fork();
        if (watcher < 0) std::abort();
        if (watcher == 0) {
            ::close(fds[1]);
            char byte;
            while (::read(fds[0], &byte, 1) != 0) {
            }
            std::error_code ignored;
            std::filesystem::remove_all(pattern, ignored);
            ::_exit(0);
        }
        ::close(fds[0]);  // the write end stays open, unused, until this process ends
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern + "/";
    }();
    return folder;
}

// A subfolder of the process's folder (ending with "/"), made if missing.
inline std::string fuzzSubfolder(const std::string& name) {
    const std::string path = fuzzFolder() + name + "/";
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

// The process's folder as the one writable root and the one search path of the file layer.
inline void useFuzzFolderForFiles() {
    brisk::Files& files = brisk::Files::shared();
    files.setSearchPaths({fuzzSubfolder("package")});
    files.setWritablePath(fuzzSubfolder("writable"));
}

// Writes a fixture file as it is, through no game code (the package side is outside the writable root).
inline void writeFixture(const std::string& path, const void* data, std::size_t size) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

inline void writeFixture(const std::string& path, const std::string& text) {
    writeFixture(path, text.data(), text.size());
}
