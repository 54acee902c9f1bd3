/*
 * Formats a printf-style line, writes it to stderr and hands it to an optional sink; the sink, the
 * minimum level and the stderr switch sit in one process-wide state. LogCapture uses the same sink
 * slot: it installs a sink that appends to its own buffer and puts the earlier sink back when
 * destroyed. Captures that overlap must therefore end in the reverse order of their creation.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace brisk {

namespace {

struct LogState {
    std::mutex mutex;
    LogSink sink;
#ifdef NDEBUG
    LogLevel minimum = LogLevel::Info;
#else
    LogLevel minimum = LogLevel::Debug;
#endif
    bool toStderr = true;
};

LogState& state() {
    static LogState* s = new LogState();  // never destroyed: logging stays valid during exit
    return *s;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

}  // namespace

void logMessage(LogLevel level, const char* format, ...) {
    LogState& s = state();
    if (level < s.minimum) return;
    va_list args;
    va_start(args, format);
    // A formatting pass uses up its va_list, so the measuring pass gets a copy and the writing
    // pass keeps the original.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (needed > 0) {
        // The extra byte takes the terminator and is cut off again: "abc" measures 3, is sized to
        // 4, then back to 3.
        line.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<std::size_t>(needed));
    }
    va_end(args);

    LogSink sink;
    bool toStderr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied under the lock but called outside it, so a sink may change the log settings
        // without deadlocking on this mutex.
        sink = s.sink;
        toStderr = s.toStderr;
        if (toStderr) std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
    }
    if (sink) sink(level, line);
}

LogSink setLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    LogSink previous = std::move(s.sink);
    s.sink = std::move(sink);
    return previous;
}

void setLogLevel(LogLevel level) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.minimum = level;
}

void setLogToStderr(bool enabled) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toStderr = enabled;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::string text;
};

LogCapture::LogCapture() : state_(new State()) {
    State* captured = state_;
    previous_ = setLogSink([captured](LogLevel, const std::string& line) {
        std::lock_guard<std::mutex> lock(captured->mutex);
        captured->text += line;
        captured->text += '\n';
    });
}

LogCapture::~LogCapture() {
    // The installed sink holds a bare pointer to the state, so it has to be replaced before the
    // state is deleted.
    setLogSink(previous_);
    delete state_;
}

std::string LogCapture::text() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->text;
}

bool LogCapture::contains(const std::string& fragment) const { return text().find(fragment) != std::string::npos; }

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->text.clear();
}

}  // namespace brisk
