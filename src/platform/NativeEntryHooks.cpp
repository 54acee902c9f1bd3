/*
 * Keeps one replaceable handler for each entry in a single table and runs it when the matching
 * entry is called. Setters move a handler in under the table's mutex; callers copy it out under
 * the same mutex and run the copy after letting go. Replacing or clearing a handler therefore
 * affects only calls that have not yet taken their copy.
 */
#include "platform/NativeEntryHooks.h"

#include <mutex>

namespace gamecore {
namespace {

struct Hooks {
    std::mutex mutex;
    NativeEntryHooks::EventHandler queryNativeEvent;
    NativeEntryHooks::IntHandler getNativeInt;
    NativeEntryHooks::BoolHandler getNativeBool;
    NativeEntryHooks::StringHandler getNativeString;
    NativeEntryHooks::VoidHandler callNativeVoid;
    NativeEntryHooks::EventHandler initNative;
};

Hooks& hooks() {
    static Hooks* h = new Hooks();  // Java threads may still call in while the process exits
    return *h;
}

// A copy taken under the lock, so the handler runs unlocked and may install handlers itself.
template <typename T>
T copyOf(T Hooks::*member) {
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.*member;
}

// The replaced handler's captures may be destroyed here while the lock is held. Their destructors
// must not call back into NativeEntryHooks, because std::mutex is not recursive and the thread
// would block on itself.
template <typename T>
void install(T Hooks::*member, T handler) {
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.*member = std::move(handler);
}

}  // namespace

void NativeEntryHooks::setQueryNativeEvent(EventHandler handler) { install(&Hooks::queryNativeEvent, std::move(handler)); }
void NativeEntryHooks::setGetNativeInt(IntHandler handler) { install(&Hooks::getNativeInt, std::move(handler)); }
void NativeEntryHooks::setGetNativeBool(BoolHandler handler) { install(&Hooks::getNativeBool, std::move(handler)); }
void NativeEntryHooks::setGetNativeString(StringHandler handler) { install(&Hooks::getNativeString, std::move(handler)); }
void NativeEntryHooks::setCallNativeVoid(VoidHandler handler) { install(&Hooks::callNativeVoid, std::move(handler)); }
void NativeEntryHooks::setInitNative(EventHandler handler) { install(&Hooks::initNative, std::move(handler)); }

// A call that took its copy earlier can still be running after this returns, so what a handler
// captured must stay valid until such calls end.
void NativeEntryHooks::clear() {
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.queryNativeEvent = nullptr;
    h.getNativeInt = nullptr;
    h.getNativeBool = nullptr;
    h.getNativeString = nullptr;
    h.callNativeVoid = nullptr;
    h.initNative = nullptr;
}

void NativeEntryHooks::queryNativeEvent() {
    if (auto handler = copyOf(&Hooks::queryNativeEvent)) handler();
}

int NativeEntryHooks::getNativeInt(const std::string& name, int value, const std::string& detail) {
    // The test and the call use the same local copy. Testing the shared member instead would let a
    // clear() on another thread slip in between, and calling an empty std::function throws.
    auto handler = copyOf(&Hooks::getNativeInt);
    return handler ? handler(name, value, detail) : 0;
}

bool NativeEntryHooks::getNativeBool(const std::string& name, int value, const std::string& detail) {
    auto handler = copyOf(&Hooks::getNativeBool);
    return handler ? handler(name, value, detail) : false;
}

std::string NativeEntryHooks::getNativeString(const std::string& name, int value, const std::string& detail) {
    auto handler = copyOf(&Hooks::getNativeString);
    return handler ? handler(name, value, detail) : std::string();
}

void NativeEntryHooks::callNativeVoid(const std::string& name, int value, const std::string& detail) {
    if (auto handler = copyOf(&Hooks::callNativeVoid)) handler(name, value, detail);
}

void NativeEntryHooks::initNative() {
    if (auto handler = copyOf(&Hooks::initNative)) handler();
}

}  // namespace gamecore
