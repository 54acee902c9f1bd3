/*
 * Keeps the process's one Java VM in a single shared state and gives each thread its env. create()
 * or adopt() keeps the application class loader and then publishes the VM pointer; from then on
 * env() attaches native threads on demand and findClass() looks classes up through that loader,
 * caching global references. destroy() drops those references and clears the pointer, after which
 * the lookups answer null again. The mutex is held through create, adopt and destroy and guards
 * the class cache and the hidden names, while the VM pointer is an atomic, so env() takes no lock.
 */
#include "engine/host/JavaVm.h"

#include "engine/base/Log.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brisk {
namespace {

// Asked of GetEnv, of thread attachment and of VM creation alike, so each env offers the same set
// of JNI functions.
constexpr jint kJniVersion = JNI_VERSION_1_8;

struct VmState {
    std::mutex mutex;
    // Null means no usable VM. It is stored after keepClassLoader() has run, so a thread that sees
    // the VM also sees the loader kept for it.
    std::atomic<JavaVM*> vm{nullptr};
    // True only for a VM made by create(); destroy() ends such a VM and merely lets go of an
    // adopted one.
    bool ownsVm = false;
    // Set once a VM of our own has been destroyed, so that create() refuses early instead of
    // asking the JVM library for a second one.
    bool destroyed = false;
    jobject classLoader = nullptr;  // global reference to the application class loader
    // Set together with classLoader, so a non-null loader implies a usable method ID.
    jmethodID loadClass = nullptr;
    std::unordered_map<std::string, jclass> classes;  // global references, filled on first lookup
    // Exact names set by tests, guarded by the mutex.
    std::vector<std::string> hidden;
    // Mirrors whether `hidden` has entries, so isHidden() can answer without the lock when nothing
    // is hidden.
    std::atomic<bool> anyHidden{false};
    // Numbers the attached threads for their names; it counts attach attempts, not threads
    // attached now.
    std::atomic<unsigned> attachCount{0};
};

VmState& state() {
    static VmState* s = new VmState();  // outlives threads that still detach at exit
    return *s;
}

// Detaches the thread at its end when `JavaVm::env()` attached it. A thread that ends attached can abort
// the VM, and one that never detaches keeps its Java thread object alive.
struct ThreadAttachment {
    bool attached = false;
    ~ThreadAttachment() {
        if (!attached) return;
        // destroy() sets the pointer to null, so a thread that ends after it makes no call into
        // the VM.
        if (JavaVM* vm = state().vm.load()) vm->DetachCurrentThread();
        attached = false;
    }
};
thread_local ThreadAttachment t_attachment;

// Set just before this process makes its JVM, never cleared (a JVM cannot be made twice). Plain and
// trivially destructible: the leak check reads it after every static destructor has run.
std::atomic<bool> g_madeJvm{false};

// Calls the throwable's toString() and copies the result, giving text such as
// "java.lang.IllegalStateException: closed". The caller must have cleared the pending exception
// first, because these JNI calls are not allowed while one is pending. A failure on the way is
// cleared here and leaves the fallback text, and `error` remains the caller's reference.
std::string describeThrowable(JNIEnv* env, jthrowable error) {
    std::string text = "(no description)";
    jclass objectClass = env->FindClass("java/lang/Object");
    if (objectClass == nullptr) {
        env->ExceptionClear();
        return text;
    }
    jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    if (toString != nullptr) {
        auto description = static_cast<jstring>(env->CallObjectMethod(error, toString));
        // toString() is Java code and may itself throw; that second exception must not reach the
        // caller.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (description != nullptr) {
            const char* chars = env->GetStringUTFChars(description, nullptr);
            if (chars != nullptr) {
                text = chars;
                env->ReleaseStringUTFChars(description, chars);
            } else {
                env->ExceptionClear();
            }
            env->DeleteLocalRef(description);
        }
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(objectClass);
    return text;
}

// Keeps the application class loader, so later lookups work on threads whose own loader context is the
// bootstrap loader (native threads attached later).
void keepClassLoader(JNIEnv* env) {
    VmState& s = state();
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (loaderClass == nullptr) {
        JavaVm::clearException(env, "ClassLoader lookup");
        return;
    }
    jmethodID getSystem = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (getSystem != nullptr && loadClass != nullptr) {
        jobject loader = env->CallStaticObjectMethod(loaderClass, getSystem);
        // The exception check comes first so that nothing stays pending when the reference calls
        // below run.
        if (!JavaVm::clearException(env, "ClassLoader.getSystemClassLoader") && loader != nullptr) {
            // A local reference is valid only on this thread and for a limited time; lookups from
            // other threads need a global one.
            s.classLoader = env->NewGlobalRef(loader);
            s.loadClass = loadClass;
        }
        if (loader != nullptr) env->DeleteLocalRef(loader);
    } else {
        JavaVm::clearException(env, "ClassLoader methods");
    }
    env->DeleteLocalRef(loaderClass);
}

// Forgets the cached classes and the loader; the caller holds the mutex. Without an env the global
// references cannot be deleted, so they are only dropped from the state.
void releaseGlobals(JNIEnv* env) {
    VmState& s = state();
    if (env != nullptr) {
        for (auto& entry : s.classes) env->DeleteGlobalRef(entry.second);
        if (s.classLoader != nullptr) env->DeleteGlobalRef(s.classLoader);
    }
    s.classes.clear();
    s.classLoader = nullptr;
    s.loadClass = nullptr;
}

using CreateJavaVmFunction = jint (*)(JavaVM**, void**, void*);
using CreatedJavaVmsFunction = jint (*)(JavaVM**, jsize, jsize*);

struct JvmLibrary {
    CreateJavaVmFunction create = nullptr;
    CreatedJavaVmsFunction created = nullptr;
};

// Succeeds only when both entry points are present, since create() calls `created` before it
// decides whether to use `create`.
bool bindJvm(void* handle, JvmLibrary& out) {
    out.create = reinterpret_cast<CreateJavaVmFunction>(dlsym(handle, "JNI_CreateJavaVM"));
    out.created = reinterpret_cast<CreatedJavaVmsFunction>(dlsym(handle, "JNI_GetCreatedJavaVMs"));
    return out.create != nullptr && out.created != nullptr;
}

// libjvm is opened at run time, never linked: without a JVM on the machine the game still starts.
bool loadJvmLibrary(const std::string& requested, JvmLibrary& out) {
    if (requested.empty() && bindJvm(RTLD_DEFAULT, out)) return true;  // the process holds one already
    std::vector<std::string> candidates;
    if (!requested.empty()) {
        candidates.push_back(requested);
    } else {
        if (const char* home = std::getenv("JAVA_HOME"); home != nullptr && *home != '\0')
            candidates.push_back(std::string(home) + "/lib/server/libjvm.so");
#ifdef BRISK_BUILD_LIBJVM
        candidates.push_back(BRISK_BUILD_LIBJVM);
#endif
        candidates.push_back("libjvm.so");
    }
    // The first library that opens and has both functions wins. With JAVA_HOME=/opt/jdk the first
    // try is /opt/jdk/lib/server/libjvm.so, and the bare "libjvm.so" comes last.
    for (const std::string& candidate : candidates) {
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_GLOBAL);
        // The handle of the library that binds stays open, because `out` now points into its code.
        if (handle != nullptr && bindJvm(handle, out)) return true;
    }
    // The list holds either the requested path or at least "libjvm.so", so front() exists; the log
    // names just the first candidate.
    BRISK_LOG_WARN("JavaVm: no JVM library found (%s); running without Java", candidates.front().c_str());
    return false;
}

// Entries "a.jar" and "b" give "a.jar:b"; an empty list gives an empty string.
std::string joinClassPath(const std::vector<std::string>& entries) {
    std::string joined;
    for (const std::string& entry : entries) {
        if (!joined.empty()) joined += ':';
        joined += entry;
    }
    return joined;
}

}  // namespace

// LeakSanitizer asks this at the process end. A JVM keeps its heap, threads and loaded code to the end
// of the process, and it holds much of it where leak checking cannot see the pointers, so a process that
// made one would report the JVM's memory as ours. Such a process skips its leak check; every other
// process (every test that never starts Java) keeps it.
#if defined(__SANITIZE_ADDRESS__)
#define BRISK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRISK_LEAK_CHECKED 1
#endif
#endif
#ifdef BRISK_LEAK_CHECKED
extern "C" int __lsan_is_turned_off() { return g_madeJvm.load() ? 1 : 0; }
#endif

// Works from the cheapest answer to the costliest: a VM already known, one already running in the
// process, and last a new one. The mutex is held throughout, so of two threads calling at once the
// second finds the first one's VM and returns true without using its own options.
bool JavaVm::create(const JavaVmOptions& options) {
    VmState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.vm.load() != nullptr) return true;
    if (s.destroyed) {
        BRISK_LOG_ERROR("JavaVm: the JVM of this process was destroyed; a second one cannot be created");
        return false;
    }
    JvmLibrary jvm;
    if (!loadJvmLibrary(options.jvmLibraryPath, jvm)) return false;
    JavaVM* existing = nullptr;
    jsize count = 0;
    // An existing VM is taken as it is: the class path and other options are not applied to it.
    if (jvm.created(&existing, 1, &count) == JNI_OK && count > 0) {
        JNIEnv* env = nullptr;
        // GetEnv succeeds only if this thread is already attached. Otherwise no loader is kept and
        // findClass() falls back to FindClass.
        if (existing->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK) keepClassLoader(env);
        s.vm.store(existing);
        s.ownsVm = false;
        return true;
    }
    // Checked before the VM is made, because the JVM itself accepts a missing class path entry
    // silently and the error would show up only as classes not found.
    for (const std::string& entry : options.classPath) {
        std::error_code error;
        // The overload with an error code does not throw; an entry that cannot be examined counts
        // as missing.
        if (!std::filesystem::exists(entry, error)) {
            BRISK_LOG_WARN("JavaVm: class path entry '%s' not found; running without Java", entry.c_str());
            return false;
        }
    }

    // The option structs below point into these strings, so the list must be complete before
    // c_str() is taken, as growing it could move the text, and it must live until the create call
    // returns.
    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + joinClassPath(options.classPath));
    texts.push_back("-Djava.awt.headless=true");
    if (options.checkJni) texts.push_back("-Xcheck:jni");
    texts.insert(texts.end(), options.extraOptions.begin(), options.extraOptions.end());
    std::vector<JavaVMOption> jvmOptions(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        jvmOptions[i].optionString = const_cast<char*>(texts[i].c_str());
        jvmOptions[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = kJniVersion;
    args.nOptions = static_cast<jint>(jvmOptions.size());
    args.options = jvmOptions.data();
    // Makes the JVM refuse an unknown option instead of skipping it, so a misspelt entry in
    // extraOptions fails the start.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // Stays set even if the call below fails, since a failed attempt may already have allocated
    // memory in the JVM.
    g_madeJvm.store(true);
    const jint result = jvm.create(&vm, reinterpret_cast<void**>(&env), &args);
    if (result != JNI_OK || vm == nullptr) {
        BRISK_LOG_ERROR("JavaVm: JNI_CreateJavaVM failed (%d); running without Java", static_cast<int>(result));
        return false;
    }
    // JNI_CreateJavaVM attaches the calling thread, so `env` is usable here. t_attachment is left
    // alone: this thread is not detached by us when it ends.
    keepClassLoader(env);
    s.ownsVm = true;
    s.vm.store(vm);
    return true;
}

// Does nothing when a VM is already known, so the first one stays. The loader is kept only if the
// calling thread is attached, as it is inside JNI_OnLoad.
void JavaVm::adopt(JavaVM* vm) {
    if (vm == nullptr) return;
    VmState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.vm.load() != nullptr) return;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK) keepClassLoader(env);
    s.ownsVm = false;
    s.vm.store(vm);
}

// Global references go first, while the VM can still delete them, then the pointer is cleared, and
// the VM itself ends last. Without a VM the call does nothing.
void JavaVm::destroy() {
    VmState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    JavaVM* vm = s.vm.load();
    if (vm == nullptr) return;
    JNIEnv* env = nullptr;
    // Remembers an attachment made just for this call, so that a thread attached earlier stays
    // attached to a VM we do not own.
    bool attachedHere = false;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) attachedHere = true;
        else env = nullptr;
    }
    releaseGlobals(env);
    // Cleared before DestroyJavaVM, which can wait a long time, so that env() answers null on
    // other threads meanwhile.
    s.vm.store(nullptr);
    // Stays false for an adopted VM, which keeps running and can be taken up again by a later
    // create() or adopt().
    s.destroyed = s.ownsVm;
    if (s.ownsVm) {
        // DestroyJavaVM waits for the non-daemon Java threads; the host's own threads are daemons.
        vm->DestroyJavaVM();
        // The thread's attachment ended with the VM, so attachedByUs() must no longer report it.
        t_attachment.attached = false;
    } else if (attachedHere) {
        vm->DetachCurrentThread();
    }
    s.ownsVm = false;
}

bool JavaVm::isRunning() { return state().vm.load() != nullptr; }

JavaVM* JavaVm::vm() { return state().vm.load(); }

// A thread that is already attached gets its env straight from GetEnv. Only JNI_EDETACHED leads to
// an attachment; another failure, such as an unsupported version, gives null.
JNIEnv* JavaVm::env() {
    JavaVM* vm = state().vm.load();
    if (vm == nullptr) return nullptr;
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (status == JNI_OK) return env;
    if (status != JNI_EDETACHED) return nullptr;
    // Names count up from "brisk-native-1". The string is a local because `args` points into it
    // during the attach call.
    const std::string name = "brisk-native-" + std::to_string(++state().attachCount);
    JavaVMAttachArgs args{};
    args.version = kJniVersion;
    args.name = const_cast<char*>(name.c_str());
    args.group = nullptr;
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        BRISK_LOG_ERROR("JavaVm: could not attach a native thread");
        return nullptr;
    }
    // Reached only for attachments made here, so threads that Java started are never detached by
    // ThreadAttachment.
    t_attachment.attached = true;
    return env;
}

bool JavaVm::attachedByUs() { return t_attachment.attached; }

// Answers from the cache if it can, otherwise loads the class, caches a global reference and
// returns the local one. Misses are not cached, so a class that is absent now is looked up again
// next time.
jclass JavaVm::findClass(JNIEnv* env, const char* name) {
    if (env == nullptr || name == nullptr || *name == '\0') return nullptr;
    // Comes before the cache, so a test can hide a class that was already found.
    if (isHidden(name, nullptr)) return nullptr;
    VmState& s = state();
    const std::string key(name);
    {
        // Locked for the cache access alone. Loading below can run Java code, and a mutex that is
        // not recursive would deadlock if that code came back here.
        std::lock_guard<std::mutex> lock(s.mutex);
        auto found = s.classes.find(key);
        // The caller deletes its own local reference; the cached global one stays untouched.
        if (found != s.classes.end()) return static_cast<jclass>(env->NewLocalRef(found->second));
    }
    jclass local = nullptr;
    // loadClass cannot load array classes, so names beginning with '[' go to FindClass.
    if (s.classLoader != nullptr && name[0] != '[') {
        std::string dotted = key;
        // loadClass wants the dotted form: "java/lang/String" becomes "java.lang.String".
        std::replace(dotted.begin(), dotted.end(), '/', '.');
        jstring javaName = env->NewStringUTF(dotted.c_str());  // class names are plain ASCII
        if (javaName == nullptr) {
            dropException(env);
            return nullptr;
        }
        local = static_cast<jclass>(env->CallObjectMethod(s.classLoader, s.loadClass, javaName));
        env->DeleteLocalRef(javaName);
    } else {
        local = env->FindClass(name);
    }
    if (dropException(env) || local == nullptr) {
        if (local != nullptr) env->DeleteLocalRef(local);
        return nullptr;
    }
    jclass global = static_cast<jclass>(env->NewGlobalRef(local));
    // If no global reference could be made, the caller still gets its class; it is just not
    // cached.
    if (global != nullptr) {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto inserted = s.classes.emplace(key, global);
        if (!inserted.second) env->DeleteGlobalRef(global);  // another thread was first
    }
    return local;
}

// The exception is cleared before it is described, because describeThrowable() makes JNI calls.
// Call it right after a Java call: true means that call's result must not be used.
bool JavaVm::clearException(JNIEnv* env, const char* context) {
    if (env == nullptr || !env->ExceptionCheck()) return false;
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    const std::string description = error != nullptr ? describeThrowable(env, error) : "(unknown)";
    if (error != nullptr) env->DeleteLocalRef(error);
    BRISK_LOG_WARN("Java exception in %s: %s", context != nullptr ? context : "a Java call", description.c_str());
    return true;
}

bool JavaVm::dropException(JNIEnv* env) {
    if (env == nullptr || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Replaces the whole list; an empty one makes everything visible again.
void JavaVm::setHiddenForTesting(std::vector<std::string> names) {
    VmState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hidden = std::move(names);
    s.anyHidden.store(!s.hidden.empty());
}

// Compares whole names. For "a/b/Class" and "run" it looks for "a/b/Class.run"; an entry
// "a/b/Class" does not match that query, only one with a null method name.
bool JavaVm::isHidden(const char* className, const char* methodName) {
    VmState& s = state();
    if (!s.anyHidden.load() || className == nullptr) return false;
    std::string key(className);
    if (methodName != nullptr) key.append(".").append(methodName);
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::find(s.hidden.begin(), s.hidden.end(), key) != s.hidden.end();
}

}  // namespace brisk
