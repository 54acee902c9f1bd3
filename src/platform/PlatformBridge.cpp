/*
 * Jobs wait in a deque under one mutex and named callbacks in four maps under another, so queue
 * traffic and lookups do not block each other. A job enters through addNativeEvent and leaves in
 * queryNativeEvent, which the Java host calls on the GL thread. A query by name copies the
 * callback under the registry lock, releases the lock and then calls the copy. A static
 * initialiser connects the Java entries to these functions when the library is loaded.
 */
#include "platform/PlatformBridge.h"

#include "core/DataCoder.h"
#include "engine/host/JavaMethod.h"
#include "platform/NativeEntryHooks.h"

using brisk::JavaMethod;

std::deque<PlatformBridge::Job> PlatformBridge::m_callbackToBeRunOnMainThread;
std::mutex PlatformBridge::m_mainThreadMutex;
std::unordered_map<std::string, PlatformBridge::IntCallback> PlatformBridge::m_intCallbacks;
std::unordered_map<std::string, PlatformBridge::BoolCallback> PlatformBridge::m_boolCallbacks;
std::unordered_map<std::string, PlatformBridge::StringCallback> PlatformBridge::m_stringCallbacks;
std::unordered_map<std::string, PlatformBridge::VoidCallback> PlatformBridge::m_voidCallbacks;

namespace {

// The entries are the bridge's from the moment the library is loaded.
const bool g_entriesInstalled = (PlatformBridge::installNativeEntries(), true);

// A copy, so the callback runs outside the registry lock and a replacement meanwhile cannot free it.
template <typename Map>
typename Map::mapped_type lookUp(const Map& map, const std::string& name) {
    // The returned copy is made before the guard is destroyed, so both the search and the copying
    // lie under the lock.
    std::lock_guard<std::mutex> lock(PlatformBridge::registryMutex());
    const auto found = map.find(name);
    // An unknown name gives an empty function, the same as a name registered with an empty one, so
    // callers need a single test for both.
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

}  // namespace

// One mutex serves all four maps. As a function-local static it is built on first use, which C++
// makes thread-safe.
std::mutex& PlatformBridge::registryMutex() {
    static std::mutex mutex;
    return mutex;
}

void PlatformBridge::addNativeEvent(const Job& job) {
    std::lock_guard<std::mutex> lock(m_mainThreadMutex);
    m_callbackToBeRunOnMainThread.push_back(job);
}

void PlatformBridge::activeNativeEventOnMainThread(const Job& job) {
    addNativeEvent(job);
    // The job has to be queued before Java is asked: the GL thread may call queryNativeEvent at
    // once and would otherwise find nothing to run.
    const JavaMethod ask = JavaMethod::findStatic(kJavaClass, "queryNativeEventOnGLThread", "()V");
    ask.callVoid();
}

// The running job stays at the front until it returns, so it still counts as pending: with A and B
// queued, pendingNativeEvents answers 2 while A runs and 1 while B runs. New jobs join at the
// back, which keeps the front in place for the later pop. A job must not call queryNativeEvent
// itself, because the nested call would find that same job at the front and start it again.
void PlatformBridge::queryNativeEvent() {
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> lock(m_mainThreadMutex);
            if (m_callbackToBeRunOnMainThread.empty()) return;
            job = m_callbackToBeRunOnMainThread.front();
        }
        // Calling an empty std::function throws, so an empty job is skipped but still removed
        // below.
        if (job) job();
        std::lock_guard<std::mutex> lock(m_mainThreadMutex);
        m_callbackToBeRunOnMainThread.pop_front();
    }
}

// The count is a snapshot; another thread may change the queue as soon as the lock is released.
std::size_t PlatformBridge::pendingNativeEvents() {
    std::lock_guard<std::mutex> lock(m_mainThreadMutex);
    return m_callbackToBeRunOnMainThread.size();
}

void PlatformBridge::regPlatformGetIntCallback(const std::string& name, const IntCallback& callback) {
    std::lock_guard<std::mutex> lock(registryMutex());
    m_intCallbacks[name] = callback;
}

void PlatformBridge::regPlatformGetBoolCallback(const std::string& name, const BoolCallback& callback) {
    std::lock_guard<std::mutex> lock(registryMutex());
    m_boolCallbacks[name] = callback;
}

void PlatformBridge::regPlatformGetStringCallback(const std::string& name, const StringCallback& callback) {
    std::lock_guard<std::mutex> lock(registryMutex());
    m_stringCallbacks[name] = callback;
}

void PlatformBridge::regPlatformVoidCallback(const std::string& name, const VoidCallback& callback) {
    std::lock_guard<std::mutex> lock(registryMutex());
    m_voidCallbacks[name] = callback;
}

// Removing an unknown name does nothing. A call already under way holds its own copy and finishes
// even after the removal.
void PlatformBridge::removePlatformGetIntCallback(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    m_intCallbacks.erase(name);
}
void PlatformBridge::removePlatformGetBoolCallback(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    m_boolCallbacks.erase(name);
}
void PlatformBridge::removePlatformGetStringCallback(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    m_stringCallbacks.erase(name);
}
void PlatformBridge::removePlatformVoidCallback(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    m_voidCallbacks.erase(name);
}

// A caller cannot tell a missing callback from one that answers 0.
int PlatformBridge::getNativeInt(const std::string& name, int value, const std::string& detail) {
    const IntCallback callback = lookUp(m_intCallbacks, name);
    return callback ? callback(value, detail) : 0;
}

bool PlatformBridge::getNativeBool(const std::string& name, int value, const std::string& detail) {
    const BoolCallback callback = lookUp(m_boolCallbacks, name);
    return callback ? callback(value, detail) : false;
}

std::string PlatformBridge::getNativeString(const std::string& name, int value, const std::string& detail) {
    const StringCallback callback = lookUp(m_stringCallbacks, name);
    return callback ? callback(value, detail) : std::string();
}

void PlatformBridge::callNativeVoid(const std::string& name, int value, const std::string& detail) {
    if (const VoidCallback callback = lookUp(m_voidCallbacks, name)) callback(value, detail);
}

void PlatformBridge::installNativeEntries() {
    using gamecore::NativeEntryHooks;
    // Java's queries reach the coder first: its creation makes the user-data folder the ad mediation
    // keeps its key store in, before any callback of the mediation runs.
    NativeEntryHooks::setQueryNativeEvent([] { queryNativeEvent(); });
    // The coder's return value is dropped, as the call is made only so that the coder exists
    // before the named callback runs.
    NativeEntryHooks::setGetNativeInt([](const std::string& name, int value, const std::string& detail) {
        DataCoder::getInstance();
        return getNativeInt(name, value, detail);
    });
    NativeEntryHooks::setGetNativeBool([](const std::string& name, int value, const std::string& detail) {
        DataCoder::getInstance();
        return getNativeBool(name, value, detail);
    });
    NativeEntryHooks::setGetNativeString([](const std::string& name, int value, const std::string& detail) {
        DataCoder::getInstance();
        return getNativeString(name, value, detail);
    });
    NativeEntryHooks::setCallNativeVoid([](const std::string& name, int value, const std::string& detail) {
        DataCoder::getInstance();
        callNativeVoid(name, value, detail);
    });
}

void PlatformBridge::resetForTesting() {
    {
        // The inner block gives up the queue lock before the registry lock is taken, so the two
        // are not held together here and no lock order arises.
        std::lock_guard<std::mutex> lock(m_mainThreadMutex);
        m_callbackToBeRunOnMainThread.clear();
    }
    std::lock_guard<std::mutex> lock(registryMutex());
    m_intCallbacks.clear();
    m_boolCallbacks.clear();
    m_stringCallbacks.clear();
    m_voidCallbacks.clear();
}
