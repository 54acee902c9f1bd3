#pragma once

#include <functional>
#include <string>

namespace brisk {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// printf-style engine log. Lines go to stderr (and to the installed sink, which tests use to read
// what was logged). Thread-safe.
void logMessage(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

#define BRISK_LOG_DEBUG(...) ::brisk::logMessage(::brisk::LogLevel::Debug, __VA_ARGS__)
#define BRISK_LOG_INFO(...) ::brisk::logMessage(::brisk::LogLevel::Info, __VA_ARGS__)
#define BRISK_LOG_WARN(...) ::brisk::logMessage(::brisk::LogLevel::Warning, __VA_ARGS__)
#define BRISK_LOG_ERROR(...) ::brisk::logMessage(::brisk::LogLevel::Error, __VA_ARGS__)

using LogSink = std::function<void(LogLevel, const std::string&)>;

// Installs a sink that receives every line; returns the previous one. An empty sink removes it.
LogSink setLogSink(LogSink sink);
// Lines below this level are dropped (default: Debug in debug builds, Info otherwise).
void setLogLevel(LogLevel level);
// Whether lines also go to stderr (the runner turns this off for quiet runs).
void setLogToStderr(bool enabled);

// Captures every line logged while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    bool contains(const std::string& fragment) const;
    void clear();

private:
    struct State;
    State* state_;
    LogSink previous_;
};

}  // namespace brisk
