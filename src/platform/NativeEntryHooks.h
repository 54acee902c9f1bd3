#pragma once

#include <functional>
#include <string>

namespace gamecore {

// What the library's exported JNI entries forward to. The Java bridge and the ad mediation install their
// handlers when they start; an entry whose handler is not installed answers 0, false or "", or does
// nothing. Handlers run on the thread Java calls from (queryNativeEvent: the GL thread). Installing is
// thread-safe; a handler being replaced finishes its running calls on the old copy.
class NativeEntryHooks {
public:
    // (name, value, detail), the arguments of PlatformBridge.getNativeInt and its siblings.
    using IntHandler = std::function<int(const std::string& name, int value, const std::string& detail)>;
    using BoolHandler = std::function<bool(const std::string& name, int value, const std::string& detail)>;
    using StringHandler = std::function<std::string(const std::string& name, int value, const std::string& detail)>;
    using VoidHandler = std::function<void(const std::string& name, int value, const std::string& detail)>;
    using EventHandler = std::function<void()>;

    static void setQueryNativeEvent(EventHandler handler);
    static void setGetNativeInt(IntHandler handler);
    static void setGetNativeBool(BoolHandler handler);
    static void setGetNativeString(StringHandler handler);
    static void setCallNativeVoid(VoidHandler handler);
    static void setInitNative(EventHandler handler);
    // Removes every handler.
    static void clear();

    // The entries' side.
    static void queryNativeEvent();
    static int getNativeInt(const std::string& name, int value, const std::string& detail);
    static bool getNativeBool(const std::string& name, int value, const std::string& detail);
    static std::string getNativeString(const std::string& name, int value, const std::string& detail);
    static void callNativeVoid(const std::string& name, int value, const std::string& detail);
    static void initNative();
};

}  // namespace gamecore
