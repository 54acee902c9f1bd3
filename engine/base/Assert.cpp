/*
 * Turns a failed check into a message and sends it to the handler in one process-wide atomic slot.
 * With the slot empty, the failure is logged and then aborts or returns, depending on the build's
 * assert switch. AssertCapture fills that slot with a function that collects messages in
 * file-level globals, and puts the earlier handler back when it is destroyed.
 */
#include "engine/base/Assert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"

namespace brisk {

namespace {

void abortOnFailure(const AssertFailure& failure) {
    logMessage(LogLevel::Error, "assertion failed: %s (%s:%d): %s", failure.condition, failure.file, failure.line,
               failure.message.c_str());
    std::abort();
}

std::atomic<AssertHandler> g_handler{nullptr};

// What the live AssertCapture saw.
int g_capturedCount = 0;
std::string g_captured;

void capture(const AssertFailure& failure) {
    ++g_capturedCount;
    g_captured += failure.message;
    g_captured += '\n';
}

}  // namespace

AssertHandler setAssertHandler(AssertHandler handler) { return g_handler.exchange(handler); }

bool assertFailed(const char* condition, const char* file, int line, const char* format, ...) {
    // A longer message is cut to 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    AssertHandler handler = g_handler.load();
    if (handler != nullptr) {
        handler(AssertFailure{condition, file, line, text});
    } else if (kAssertsEnabled) {
        abortOnFailure(AssertFailure{condition, file, line, text});
    } else {
        logMessage(LogLevel::Error, "%s", text);
    }
    return false;
}

AssertCapture::AssertCapture() : previous_(setAssertHandler(capture)) {
    // The totals are globals that outlive a capture, so each new one starts by wiping them.
    g_capturedCount = 0;
    g_captured.clear();
}

AssertCapture::~AssertCapture() { setAssertHandler(previous_); }

int AssertCapture::count() const { return g_capturedCount; }

std::string AssertCapture::messages() const { return g_captured; }

}  // namespace brisk
