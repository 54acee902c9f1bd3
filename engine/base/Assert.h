#pragma once

#include <string>

// The engine's check of programmer errors: calls made against the protocol of a class (a renderer
// frame ended that never began, a node added twice or to itself, a particle group of another system,
// a frame-thread-only call from another thread). Bad data (files, network, user input) is no
// programmer error: it keeps `bool` results and a logged reason.
//
//   if (!BRISK_ASSERT(child != this, "Node: a node cannot be its own child")) return;
//
// The macro is an expression that is true when the condition holds. When it does not, the assert
// handler runs: with asserts on (debug, asan and fuzz builds) the default handler logs the failure and
// aborts; with them off the reason is logged as an error and the caller refuses the call and goes on.
// A handler that returns (tests) makes the caller go on in the same way.
#ifndef BRISK_ASSERTS
#define BRISK_ASSERTS 0
#endif

#define BRISK_ASSERT(condition, ...) \
    (static_cast<bool>(condition) || ::brisk::assertFailed(#condition, __FILE__, __LINE__, __VA_ARGS__))

namespace brisk {

constexpr bool kAssertsEnabled = BRISK_ASSERTS != 0;

struct AssertFailure {
    const char* condition;
    const char* file;
    int line;
    std::string message;
};

// Receives failed asserts. Null restores the default. Returns the previous handler.
using AssertHandler = void (*)(const AssertFailure& failure);
AssertHandler setAssertHandler(AssertHandler handler);

// Reports a failed assert to the handler (with asserts off: logs it); always false.
bool assertFailed(const char* condition, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Records failed asserts instead of aborting while it lives, so a test can check that a misuse is
// refused in every build. Not thread-safe; one at a time.
class AssertCapture {
public:
    AssertCapture();
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    int count() const;
    // The messages of the failures so far, one a line.
    std::string messages() const;
    bool contains(const std::string& fragment) const { return messages().find(fragment) != std::string::npos; }

private:
    AssertHandler previous_;
};

}  // namespace brisk
