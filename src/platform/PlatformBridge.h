#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

// The two ways between native code and the Java host's "com/nimbelutils/lib/PlatformBridge":
// - a queue of jobs that native threads want run on the GL thread: the job is queued and Java is asked
//   ("queryNativeEventOnGLThread") to call the native entry queryNativeEvent back on the GL thread, which
//   runs every queued job;
// - four registries of named callbacks that Java asks by name for an int, a bool, a text or nothing.
//
// The queue and the registries may be used from any thread: Java asks the registries on its own threads
// while a second start of the ad mediation registers its callbacks again. A callback runs outside the
// registry lock, on a copy, so it may register or remove callbacks itself.
class PlatformBridge {
public:
    static constexpr const char* kJavaClass = "com/nimbelutils/lib/PlatformBridge";

    using Job = std::function<void()>;
    using IntCallback = std::function<int(int value, const std::string& detail)>;
    using BoolCallback = std::function<bool(int value, const std::string& detail)>;
    using StringCallback = std::function<std::string(int value, const std::string& detail)>;
    using VoidCallback = std::function<void(int value, const std::string& detail)>;

    PlatformBridge() = delete;

    // Appends a copy of the job at the back of the queue.
    static void addNativeEvent(const Job& job);
    // addNativeEvent, then asks Java to run the queue on the GL thread. Without the Java method the job
    // stays queued until a later request reaches Java.
    static void activeNativeEventOnMainThread(const Job& job);
    // Runs the queued jobs one at a time, in queued order, without holding the lock while one runs, so a
    // job may queue further jobs (they run in the same call). GL thread.
    static void queryNativeEvent();
    static std::size_t pendingNativeEvents();

    // A callback already stored under the name in the same registry is replaced.
    static void regPlatformGetIntCallback(const std::string& name, const IntCallback& callback);
    static void regPlatformGetBoolCallback(const std::string& name, const BoolCallback& callback);
    static void regPlatformGetStringCallback(const std::string& name, const StringCallback& callback);
    static void regPlatformVoidCallback(const std::string& name, const VoidCallback& callback);
    static void removePlatformGetIntCallback(const std::string& name);
    static void removePlatformGetBoolCallback(const std::string& name);
    static void removePlatformGetStringCallback(const std::string& name);
    static void removePlatformVoidCallback(const std::string& name);

    // The answer of the callback under the name; 0, false, "" or nothing when there is none.
    static int getNativeInt(const std::string& name, int value, const std::string& detail);
    static bool getNativeBool(const std::string& name, int value, const std::string& detail);
    static std::string getNativeString(const std::string& name, int value, const std::string& detail);
    static void callNativeVoid(const std::string& name, int value, const std::string& detail);

    // Hands the five native entries of the Java class to this bridge (NativeEntryHooks). Called once
    // when the library is loaded; calling it again changes nothing.
    static void installNativeEntries();
    // Empties the queue and the four registries (tests).
    static void resetForTesting();
    static std::mutex& registryMutex();

private:
    static std::deque<Job> m_callbackToBeRunOnMainThread;
    static std::mutex m_mainThreadMutex;
    static std::unordered_map<std::string, IntCallback> m_intCallbacks;
    static std::unordered_map<std::string, BoolCallback> m_boolCallbacks;
    static std::unordered_map<std::string, StringCallback> m_stringCallbacks;
    static std::unordered_map<std::string, VoidCallback> m_voidCallbacks;
};
